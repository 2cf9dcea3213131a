// The office pages and the Outlook guide on the Qt backend, offscreen, as they first show:
// saved as PNG files under build/screenshots.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QStyleFactory>

#include <filesystem>
#include <string>

#include "dw/automation/registry.h"
#include "dw/data/dates_database.h"
#include "dw/database/fixture.h"
#include "dw/office/handheld.h"
#include "dw/office/office_output.h"
#include "dw/office/pages.h"
#include "dw/qt/backend.h"
#include "dw/runtime/clock.h"
#include "dw/runtime/locale.h"
#include "dw/selection/tables.h"
#include "dw/shell/errors.h"
#include "dw/shell/navigation.h"
#include "dw/shell/paths.h"

namespace dw::office {
namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "office_screenshots";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setQuitOnLastWindowClosed(false);
        return a;
    }();
    return *app;
}

class MainWindow : public forms::Form {
public:
    static constexpr const char* kName = "frmMDIMain";
    explicit MainWindow(forms::Application& app) : Form(app, kName, forms::FormRole::MdiParent) {
        setCaption("Dayweave 1998");
        move(0, 0, 9500, 6850);
    }
};

class StayingNavigation final : public shell::Navigation {
public:
    void Bmm_FormAdvance() override {}
    void Bmm_FormReverse() override {}
    void Bmm_ChangeForms(int) override {}
    void Bmm_CancelProgram() override {}
    void Bmm_FailedInstallation() override {}
    int currentPage() const override { return shell::page::kOutlook; }
};

class NoLink final : public HpcLink {
public:
    int32_t EstablishConnection() override { return 1; }
    int32_t GetFreeDiskSpace() override { return 0; }
    int32_t CopyDirectoryFromDesktopToCE(const std::string&, const std::string&) override {
        return 0;
    }
    int16_t CopyFileFromDesktopToCE(const std::string&, const std::string&) override { return -1; }
    int16_t CreateShortcut(const std::string&, const std::string&) override { return 0; }
};

TEST(OfficeScreenshot, PagesAndGuide) {
    QApplication& qapp = qtApp();
    (void)qapp;
    const std::filesystem::path dir = std::filesystem::path(DW_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    SystemClock clock;
    qt::QtBackend backend{96};
    forms::Application app{backend, clock};
    Locale locale;
    database::testing::TempFolder program;
    shell::Paths paths{program.path()};
    shell::ErrorReport errors{app, clock, locale, paths};
    selection::SelectionTables tables;
    int32_t regionMask = 0;
    data::DatesDatabase db{errors, paths,
                           [](const std::string&, const std::string&) { return std::string(); },
                           tables, regionMask};
    StayingNavigation nav;
    automation::ClassRegistry classes{[](std::string_view) {
        return std::nullopt;
    }};
    NoLink link;
    HandheldTransfer handheld{app, errors, nav, program.path(), link};
    const auto none = [](forms::Form&) {
    };
    OfficeOutput output{app,
                        errors,
                        db,
                        tables.writtenIds,
                        classes,
                        nav,
                        [] { return shell::platform::kOutlook; },
                        [] {},
                        [](const std::string&) {},
                        {none, none, none, none},
                        [&app]() -> forms::Form& { return app.form(MainWindow::kName); },
                        handheld};
    app.registerForm<MainWindow>();
    registerOfficePages(
        app, output, nav, [] {}, [](const std::string&) {});
    app.dispatch([&] { app.form<MainWindow>().show(); });

    const auto save = [&](forms::Form& form, const std::string& file) {
        app.dispatch([&] { form.show(); });
        QCoreApplication::processEvents();
        backend.flushPending();
        ASSERT_TRUE(backend.saveScreenshot(form, (dir / file).string()));
        const QImage image((dir / file).c_str());
        ASSERT_FALSE(image.isNull());
        // A page's picture is its outer size; a window of its own is drawn without its frame.
        if (form.role() == forms::FormRole::MdiChild) {
            EXPECT_EQ(image.width(), backend.toPixels(form.width()));
        }
        app.dispatch([&] { form.hide(); });
    };
    save(app.form<FrmOutlook>(), "office_outlook_page.png");
    auto& guide = app.form<FrmOutlookGuide>();
    guide.lblCount.setCaption(kOpenCalendarText);
    save(guide, "office_outlook_guide.png");
    save(app.form<FrmSchedulePlus>(), "office_scheduleplus_page.png");
    save(app.form<FrmWinCEPlatform>(), "office_wince_page.png");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace dw::office
