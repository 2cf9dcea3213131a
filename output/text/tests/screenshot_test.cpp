// The Text output page on the Qt backend, offscreen, as it first shows and with the browser
// open: saved as PNG files under build/screenshots.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QStyleFactory>

#include <filesystem>
#include <string>

#include "dw/data/dates_database.h"
#include "dw/database/fixture.h"
#include "dw/qt/backend.h"
#include "dw/rtf/save_rtf_output_page.h"
#include "dw/rtf/text_output.h"
#include "dw/runtime/clock.h"
#include "dw/runtime/locale.h"
#include "dw/selection/tables.h"
#include "dw/shell/errors.h"
#include "dw/shell/navigation.h"
#include "dw/shell/paths.h"

namespace dw::rtf {
namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "text_output_screenshots";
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
    int currentPage() const override { return shell::page::kSaveRTFOutput; }
};

TEST(TextOutputScreenshot, PageAndBrowser) {
    QApplication& qapp = qtApp();
    (void)qapp;
    const std::filesystem::path dir = std::filesystem::path(DW_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    SystemClock clock;
    qt::QtBackend backend{96};
    forms::Application app{backend, clock};
    Locale locale;
    database::testing::TempFolder program;
    std::filesystem::create_directories(program.path() / "Output");
    shell::Paths paths{program.path()};
    shell::ErrorReport errors{app, clock, locale, paths};
    selection::SelectionTables tables;
    int32_t regionMask = 0;
    data::DatesDatabase db{errors, paths,
                           [](const std::string&, const std::string&) { return std::string(); },
                           tables, regionMask};
    StayingNavigation nav;
    TextOutput output{app,
                      errors,
                      locale,
                      db,
                      tables.writtenIds,
                      [] {},
                      [](const std::string&) {
                      }};
    app.registerForm<MainWindow>();
    registerSaveRTFOutputPage(app, output, nav,
                              {[](int32_t) {},
                               [] {
                               }});

    std::string folder = (program.path() / "Output").string();
    std::string name = kDefaultFileName;
    app.dispatch([&] {
        output.Brtf_RTFFileName(folder, name);
        app.form<MainWindow>().show();
        app.form<FrmSaveRTFOutput>().show();
    });
    auto& page = app.form<FrmSaveRTFOutput>();
    const auto save = [&](const std::string& file) {
        QCoreApplication::processEvents();
        backend.flushPending();
        ASSERT_TRUE(backend.saveScreenshot(page, (dir / file).string()));
        const QImage image((dir / file).c_str());
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), backend.toPixels(page.width()));
    };
    save("text_output_page.png");
    app.userClick(page.cmdBrowsePath);
    ASSERT_TRUE(page.fraSaveBrowse.visible());
    save("text_output_browser.png");
    app.userClick(page.cmdBrowseCancel);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace dw::rtf
