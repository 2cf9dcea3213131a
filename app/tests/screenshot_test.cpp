// The wizard on the Qt backend, offscreen: start-up to the Welcome page on the shipped
// settings and pictures with the sample dates database; the main window and the Welcome page
// saved as PNG files under build/screenshots.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QStyleFactory>
#include <QWidget>

#include <filesystem>

#include "../core/tests/temp_folder.h"
#include "dw/app/program.h"
#include "dw/data/sample_dates.h"
#include "dw/qt/backend.h"
#include "dw/runtime/clock.h"

namespace dw::app {
namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "app_screenshots";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

TEST(WizardScreenshot, StartsToTheWelcomePage) {
    namespace fs = std::filesystem;
    const fs::path out = fs::path(DW_BINARY_DIR) / "screenshots";
    fs::create_directories(out);
    shell::testing::TempFolder dir;
    const fs::path programDir = dir / "program";
    fs::create_directory(programDir);
    const fs::path shipped(DW_PROGRAM_DIR);
    fs::copy_file(shipped / "DW98.ini", programDir / "DW98.ini");
    fs::copy_file(shipped / "Dw98help.hlp", programDir / "Dw98help.hlp");
    fs::copy(shipped / "pictures", programDir / "pictures", fs::copy_options::recursive);
    const auto fixture = data::testing::sampleDatesDatabase();
    fs::copy_file(fixture.path(), programDir / "DWDates.db");

    QApplication& qapp = qtApp();
    (void)qapp;
    SystemClock clock;
    qt::QtBackend backend{96};
    forms::Application app{backend, clock};
    Program wizard(
        app, clock,
        ProgramEnvironment{shell::Paths{programDir}, dir / "run", dir / "registry.reg", Locale{}});
    backend.setHelpHandler(wizard.helpService().handler());
    // The splash while the database opens.
    wizard.hooks().openDatabase = [&] {
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            backend.saveScreenshot(app.form("frmSplash"), (out / "wizard_splash.png").string()));
        wizard.database().Bsql_OpenDataBase();
    };
    wizard.start();
    ASSERT_FALSE(app.ended());
    QCoreApplication::processEvents();
    backend.flushPending();

    // The window system shows what the model shows: the Welcome page alone of the pages
    // loaded during start-up.
    for (forms::Form* f : app.loadedForms()) {
        ASSERT_NE(backend.window(*f), nullptr) << f->name();
        EXPECT_EQ(backend.window(*f)->isVisible(), f->visible()) << f->name();
    }
    forms::Form& welcome = app.form("frmWelcome");
    ASSERT_TRUE(welcome.visible());
    ASSERT_TRUE(backend.saveScreenshot(welcome, (out / "wizard_welcome.png").string()));
    ASSERT_TRUE(backend.saveScreenshot(*app.mainWindow(), (out / "wizard_main.png").string()));
    const QImage image((out / "wizard_welcome.png").c_str());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), backend.toPixels(welcome.width()));

    // The regional preferences on their own, from the menu.
    app.userMenu(*app.mainWindow()->findMenu("mnuCountryRegions"));
    QCoreApplication::processEvents();
    backend.flushPending();
    forms::Form& regions = app.form("frmRegions");
    ASSERT_TRUE(regions.visible());
    EXPECT_FALSE(backend.window(welcome)->isVisible());
    EXPECT_TRUE(backend.saveScreenshot(regions, (out / "wizard_regions.png").string()));
    app.userClick(regions.control("cmdRegionCancel"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(backend.window(welcome)->isVisible());

    // The Help button opens the viewer on the page's topic.
    app.userClick(welcome.control("cmdHelp"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(app.isLoaded("frmHelpViewer"));
    EXPECT_TRUE(app.form("frmHelpViewer").visible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace dw::app
