// The two Psion pages and the waiting window on the Qt backend, offscreen: saved as PNG files
// under build/screenshots.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QStyleFactory>

#include <filesystem>
#include <string>

#include "dw/data/dates_database.h"
#include "dw/database/fixture.h"
#include "dw/desktop/recording_desktop.h"
#include "dw/psion/pages.h"
#include "dw/psion/psion_output.h"
#include "dw/qt/backend.h"
#include "dw/runtime/clock.h"
#include "dw/runtime/locale.h"
#include "dw/selection/tables.h"
#include "dw/shell/errors.h"
#include "dw/shell/navigation.h"
#include "dw/shell/paths.h"

namespace dw::psion {
namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "psion_screenshots";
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
    int currentPage() const override { return shell::page::kPsion5; }
};

TEST(PsionScreenshot, PagesAndWaitingWindow) {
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
    desktop::RecordingDesktop starter;
    PsionOutput output{
        PsionCollaborators{app, errors, paths, db, tables.writtenIds, nav,
                           [](std::string_view, std::string_view) { return std::string(); },
                           [](std::string_view p) { return std::string(p); },
                           [](auto&, auto&, auto&) {}, starter, [] {},
                           FinishedPage{[](const std::string&) {},
                                        [](int) {
                                        }},
                           [](forms::Form&) {
                           }}};
    app.registerForm<MainWindow>();
    registerPsionPages(
        app, output, nav, [] {}, [] { return 0; });

    const auto save = [&](forms::Form& form, const std::string& file) {
        QCoreApplication::processEvents();
        backend.flushPending();
        ASSERT_TRUE(backend.saveScreenshot(form, (dir / file).string()));
        const QImage image((dir / file).c_str());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), backend.toPixels(form.width()));
    };
    app.dispatch([&] {
        app.form<MainWindow>().show();
        app.form<FrmPsion>().show();
    });
    app.userClick(app.form<FrmPsion>().chkUsefulIInfo);
    save(app.form<FrmPsion>(), "psion3_page.png");
    app.dispatch([&] {
        app.form<FrmPsion>().hide();
        app.form<FrmPsion5>().show();
    });
    save(app.form<FrmPsion5>(), "psion5_page.png");
    app.dispatch([&] { app.form<FrmPsionWaiting>().show(); });
    save(app.form<FrmPsionWaiting>(), "psion_waiting.png");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace dw::psion
