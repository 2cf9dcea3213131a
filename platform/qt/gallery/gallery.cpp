// dw_qt_gallery: the backend's test page inside the main window, on the desktop, for a
// person to look at and try (keys, clicks, access keys, message boxes). File > Exit or the
// close box asks before ending.

#include <QTimer>

#include <cstdlib>

#include "../tests/test_forms.h"
#include "dw/qt/program.h"

namespace {

using namespace dw::forms;
using dw::qt::testing::MainForm;
using dw::qt::testing::TestPage;

void startUp(Application& app) {
    auto& main = app.form<MainForm>();
    auto quit = [&app] {
        if (app.msgBox("Close the gallery?", vbYesNo + vbQuestion + vbDefaultButton2) == vbYes) {
            app.end();
        }
    };
    main.mnuExit->onClick = quit;
    main.onQueryUnload = [&app](bool& cancel, int mode) {
        if (mode == vbFormControlMenu) {
            cancel = true;
            if (app.msgBox("Close the gallery?", vbYesNo + vbQuestion + vbDefaultButton2) ==
                vbYes) {
                app.end();
            }
        }
    };
    main.setWindowState(vbMaximized);
    main.show();
    auto& page = app.form<TestPage>();
    for (const char* t : {"   Public Holidays", "   Culture", "   Sport", "   Trade fairs"}) {
        page.lstTopics->addItem(t);
    }
    for (const char* t : {"France", "Germany", "UK", "North America"}) {
        page.lstSingle->addItem(t);
    }
    page.cboKind->addItem("Appointments");
    page.cboKind->addItem("Events");
    page.cboKind->setListIndex(0);
    page.cmdCancel->onClick = quit;
    page.cmdNext->onClick = [&app, &page] {
        app.msgBox("Chosen topics: " + std::to_string(page.lstTopics->selCount()) +
                       "\rName: " + page.txtName->text(),
                   vbOKOnly + vbInformation);
    };
    // Keep the page in the middle of the main window's client area.
    main.onResize = [&main, &page] {
        if (main.windowState() != vbMinimized) {
            page.move((main.scaleWidth() - page.width()) / 2,
                      (main.scaleHeight() - page.height()) / 2, page.width(), page.height());
        }
    };
    main.onResize();
    page.show();
}

} // namespace

int main(int argc, char** argv) {
    dw::qt::Program program(argc, argv);
    program.app().registerForm<MainForm>();
    program.app().registerForm<TestPage>();
    // DW_GALLERY_SCREENSHOT=file.png saves the main window once it is up, then ends.
    if (const char* png = std::getenv("DW_GALLERY_SCREENSHOT")) {
        QTimer::singleShot(300, [&program, png] {
            Application& app = program.app();
            if (Form* main = app.loadedForm(MainForm::kName)) {
                program.backend().saveScreenshot(*main, png);
            }
            app.dispatch([&app] { app.end(); });
        });
    }
    return program.exec([&] { startUp(program.app()); });
}
