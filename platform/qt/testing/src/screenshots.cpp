#include "dw/qt_testing/screenshots.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QStyleFactory>

namespace dw::qt::testing {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "qt_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

std::filesystem::path screenshotFolder() {
    const std::filesystem::path dir = std::filesystem::path(DW_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    return dir;
}

MainWindow::MainWindow(forms::Application& app) : Form(app, kName, forms::FormRole::MdiParent) {
    setCaption("Dayweave 1998");
    move(0, 0, 9500, 6850);
}

void saveScreenshot(QtBackend& backend, forms::Form& form, const std::string& file) {
    QCoreApplication::processEvents();
    backend.flushPending();
    const std::filesystem::path path = screenshotFolder() / file;
    ASSERT_TRUE(backend.saveScreenshot(form, path.string())) << file;
    const QImage image(path.c_str());
    ASSERT_FALSE(image.isNull()) << file;
    EXPECT_EQ(image.width(),
              backend.toPixels(form.role() == forms::FormRole::TopLevel ? form.scaleWidth()
                                                                        : form.width()))
        << file;
}

void deleteDeferred() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace dw::qt::testing
