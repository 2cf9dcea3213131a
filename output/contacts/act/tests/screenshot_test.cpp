// Pages 15 and 16 and the two dialogs on the Qt backend, offscreen: saved as PNG files under
// build/screenshots.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QStyleFactory>

#include <filesystem>
#include <string>

#include "dw/act/act.h"
#include "dw/act/pages.h"
#include "dw/contacts/dde_conversations.h"
#include "dw/data/dates_database.h"
#include "dw/database/fixture.h"
#include "dw/desktop/recording_desktop.h"
#include "dw/ipc/wait.h"
#include "dw/qt/backend.h"
#include "dw/runtime/clock.h"
#include "dw/runtime/locale.h"
#include "dw/selection/tables.h"
#include "dw/shell/errors.h"
#include "dw/shell/navigation.h"
#include "dw/shell/paths.h"
#include "dw/shell/registry_reader.h"

namespace dw::act {
namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "act_screenshots";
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
    int currentPage() const override { return shell::page::kActInfo; }
};

TEST(ActScreenshot, PagesAndDialogs) {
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
    shell::RegistryReader registry{errors, program.path() / "registry.reg"};
    selection::SelectionTables tables;
    int32_t regionMask = 0;
    data::DatesDatabase db{errors, paths,
                           [](const std::string&, const std::string&) { return std::string(); },
                           tables, regionMask};
    StayingNavigation nav;
    ipc::EscapeLatch escape;
    ipc::ApplicationPump pump{app, escape};
    contacts::DdeConversations dde{app, errors, pump, {[] { return 7; }, [] { return 2; }, {}}};
    desktop::RecordingDesktop desktop;
    ActWriter writer{ActCollaborators{app,
                                      errors,
                                      locale,
                                      program.path(),
                                      db,
                                      tables.writtenIds,
                                      registry,
                                      dde,
                                      desktop,
                                      pump,
                                      nav,
                                      {},
                                      [](const std::string&) {},
                                      {[](forms::Form&) {},
                                       [](forms::Form&) {
                                       }}}};
    app.registerForm<MainWindow>();
    registerActPages(app, writer, nav, escape, [] {});

    app.dispatch([&] {
        app.form<MainWindow>().show();
        app.form<FrmActInfo>().show();
        app.form<FrmAct2Status>().lblAbort.setVisible(true);
        app.form<FrmDatabase>().show();
        app.form<FrmRecord>().show();
    });
    const auto save = [&](forms::Form& form, const std::string& file) {
        QCoreApplication::processEvents();
        backend.flushPending();
        ASSERT_TRUE(backend.saveScreenshot(form, (dir / file).string()));
        const QImage image((dir / file).c_str());
        ASSERT_FALSE(image.isNull());
    };
    save(app.form<FrmActInfo>(), "act_info_page.png");
    app.dispatch([&] {
        app.form<FrmActInfo>().hide();
        app.form<FrmAct2Status>().show();
    });
    save(app.form<FrmAct2Status>(), "act_status_page.png");
    save(app.form<FrmDatabase>(), "act_database_dialog.png");
    save(app.form<FrmRecord>(), "act_record_dialog.png");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace dw::act
