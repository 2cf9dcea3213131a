#include <gtest/gtest.h>

#include "dw/headless/headless.h"
#include "dw/runtime/locale.h"
#include "dw/shell/errors.h"
#include "dw/shell/pages.h"
#include "dw/shell/paths.h"
#include "dw/shell/placement.h"

namespace dw::shell {
namespace {

class PlacementTest : public ::testing::Test {
protected:
    PlacementTest() {
        h.app.registerForm<FrmSplash>();
        h.app.registerForm(FrmMDIMain::kName, [](forms::Application& a) {
            return std::make_unique<FrmMDIMain>(a, [] {});
        });
        h.app.registerForm("frmWelcome", [](forms::Application& a) {
            return std::make_unique<WizardPage>(a, "frmWelcome", "Welcome");
        });
    }
    headless::Harness h;
    Locale locale;
    Paths paths{"/nonexistent"};
    ErrorReport errors{h.app, h.clock, locale, paths};
    Placement placement{h.app, errors};
};

TEST_F(PlacementTest, SplashCentredOnTheScreenAndOnTop) {
    h.backend.setScreenSizePixels(1024, 768); // 15360 x 11520 twips
    auto& splash = h.app.form<FrmSplash>();
    placement.Err_Bpo_CenterForm(splash);
    placement.Bpo_StayOnTop(splash);
    // (15360 - 6075) / 2 = 4642.5 and (11520 - 3645) / 2 = 3937.5: halves go to the even twip.
    EXPECT_EQ(splash.left(), 4642);
    EXPECT_EQ(splash.top(), 3938);
    EXPECT_EQ(splash.width(), 6075);
    EXPECT_EQ(splash.height(), 3645);
    EXPECT_TRUE(splash.topmost());
}

TEST_F(PlacementTest, PageCentredInTheMainWindowEvenWhenLarger) {
    auto& main = h.app.form(kMainWindowForm);
    auto& page = h.app.form("frmWelcome");
    main.move(0, 0, 12000, 9000);
    placement.Bpo_ChildCentre(page);
    EXPECT_EQ(page.left(), centredOffset(main.scaleWidth(), page.width()));
    EXPECT_EQ(page.top(), centredOffset(main.scaleHeight(), page.height()));
    EXPECT_GT(page.left(), 0);

    main.move(0, 0, 6000, 4000);
    placement.Bpo_ChildCentre(page);
    EXPECT_LT(page.left(), 0);
    EXPECT_LT(page.top(), 0);
    EXPECT_EQ(page.scaleWidth(), 9135) << "the page keeps its size";
    EXPECT_EQ(centredOffset(100, 9135), -4518); // -4517.5 to the even twip
    EXPECT_EQ(h.backend.programEnds(), 0);
}

} // namespace
} // namespace dw::shell
