// The database page in each of its four frames and the status page on the Qt backend,
// offscreen: saved as PNG files under build/screenshots.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QStyleFactory>

#include <filesystem>
#include <string>

#include "dw/contacts/dde_conversations.h"
#include "dw/data/dates_database.h"
#include "dw/database/fixture.h"
#include "dw/daytimer/daytimer.h"
#include "dw/daytimer/pages.h"
#include "dw/desktop/recording_desktop.h"
#include "dw/qt/backend.h"
#include "dw/runtime/clock.h"
#include "dw/runtime/locale.h"
#include "dw/selection/tables.h"
#include "dw/shell/errors.h"
#include "dw/shell/navigation.h"
#include "dw/shell/paths.h"
#include "dw/shell/settings.h"
#include "dw/shell/state.h"

namespace dw::daytimer {
namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "daytimer_screenshots";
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
    int currentPage() const override { return shell::page::kDayTimersSelect; }
};

TEST(DayTimerScreenshot, TheFourFramesAndTheStatusPage) {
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
    shell::ProgramState state{paths};
    shell::ErrorReport errors{app, clock, locale, paths};
    shell::Settings settings{app, errors, state};
    selection::SelectionTables tables;
    int32_t regionMask = 0;
    data::DatesDatabase db{errors, paths,
                           [](const std::string&, const std::string&) { return std::string(); },
                           tables, regionMask};
    StayingNavigation nav;
    ipc::NullPump pump;
    ipc::EscapeLatch escape;
    contacts::DdeConversations dde{app, errors, pump, {}};
    desktop::RecordingDesktop desktop;
    DayTimer dayTimer{app,
                      errors,
                      locale,
                      db,
                      tables.writtenIds,
                      settings,
                      dde,
                      desktop,
                      nav,
                      [](const std::string&) {
                      }};
    app.registerForm<MainWindow>();
    registerDayTimerPages(
        app, dayTimer, nav, [](int32_t) {}, escape);

    auto& page = app.form<FrmDayTimersSelect>();
    app.dispatch([&] {
        app.form<MainWindow>().show();
        page.show();
        for (const char* row : {"Dates.bfl", "Office.bfl", kOtherDatabase}) {
            page.lstFiles.addItem(row);
        }
        page.lstFiles.setListIndex(0);
    });
    const auto save = [&](forms::Form& form, const std::string& file) {
        QCoreApplication::processEvents();
        backend.flushPending();
        ASSERT_TRUE(backend.saveScreenshot(form, (dir / file).string()));
        const QImage image((dir / file).c_str());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), backend.toPixels(form.width()));
    };
    save(page, "daytimer_databases.png");
    app.dispatch([&] { page.showFrame(page.fraMultiUserLogin); });
    save(page, "daytimer_multi_user_login.png");
    app.dispatch([&] {
        page.dirDatabase.setPath(program.path().string());
        page.enableButtons(false);
        page.showFrame(page.fraSelectDatabaseFile);
    });
    save(page, "daytimer_file.png");
    app.dispatch([&] {
        page.enableButtons(true);
        page.showFrame(page.fraSingleUserLogin);
    });
    save(page, "daytimer_password.png");
    app.dispatch([&] {
        page.hide();
        app.form<FrmDayTimersStatus>().show();
        app.form<FrmDayTimersStatus>().lblProgress.setCaption(progressText(3, 7));
    });
    save(app.form<FrmDayTimersStatus>(), "daytimer_status.png");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace dw::daytimer
