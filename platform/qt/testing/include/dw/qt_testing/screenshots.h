#pragma once
// What the offscreen Qt tests share: one QApplication for the test program, the folder the
// pictures go to, the main window that pages show in, and saving a form's picture with the
// checks every picture gets.

#include <QApplication>

#include <filesystem>
#include <string>

#include "dw/forms/form.h"
#include "dw/qt/backend.h"

namespace dw::qt::testing {

/// One QApplication for the whole test program, with a fixed style for stable pictures;
/// closing the last window does not end it.
QApplication& qtApp();

/// <build>/screenshots, where the pictures for the READMEs go; made when missing.
std::filesystem::path screenshotFolder();

/// The wizard's main window as the pages' pictures show it: frmMDIMain, 9500 x 6850 twips.
class MainWindow : public forms::Form {
public:
    static constexpr const char* kName = "frmMDIMain";
    explicit MainWindow(forms::Application& app);
};

/// Lets pending window messages run, saves the form's picture as screenshotFolder()/file and
/// checks it: it loads, and it is as wide as the form (a top-level window is grabbed
/// without the frame the window manager adds, so as wide as its inside).
void saveScreenshot(QtBackend& backend, forms::Form& form, const std::string& file);

/// Deletes the widgets whose deletion Qt put off; the last step of a test.
void deleteDeferred();

} // namespace dw::qt::testing
