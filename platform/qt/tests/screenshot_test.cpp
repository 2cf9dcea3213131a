#include <gtest/gtest.h>

#include <QImage>
#include <QMdiSubWindow>

#include <cmath>
#include <filesystem>

#include "test_forms.h"

namespace dw::qt::testing {
namespace {

int px(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / kTwipsPerInch));
}

// The page is saved as a PNG at both densities; its inner area has the designed size in
// twips, the window adds the caption and border, and the controls scale with it.
TEST(QtScreenshot, PageAt96And144DpiMatchesItsTwips) {
    const std::filesystem::path dir = std::filesystem::path(DW_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    for (double dpi : {96.0, 144.0}) {
        SCOPED_TRACE(dpi);
        QtHarness h(dpi);
        TestPage& page = h.showPage();
        h.app.dispatch([&] {
            for (const char* t :
                 {"   Public Holidays", " + Culture", "   Sport", "   Trade fairs"}) {
                page.lstTopics->addItem(t);
            }
            page.lstTopics->setSelected(1, true);
            page.lstSingle->addItem("France");
            page.lstSingle->addItem("Germany");
            page.lstSingle->setListIndex(1);
            page.cboKind->addItem("Appointments");
            page.cboKind->setListIndex(0);
            page.optChoice[2]->setValue(true);
            page.chkAll->setValue(vbChecked);
            page.txtName->setText("Mine");
        });
        const std::string name = "page_" + std::to_string(static_cast<int>(dpi)) + "dpi.png";
        ASSERT_TRUE(h.backend.saveScreenshot(page, (dir / name).string()));
        const QImage image((dir / name).c_str());
        ASSERT_FALSE(image.isNull());
        QWidget* client = h.backend.client(page);
        EXPECT_EQ(client->size(), QSize(px(9135, dpi), px(5595, dpi)));
        EXPECT_EQ(page.scaleWidth(), 9135);
        EXPECT_EQ(page.scaleHeight(), 5595);
        EXPECT_EQ(image.width(), px(page.width(), dpi));
        EXPECT_EQ(image.height(), px(page.height(), dpi));
        EXPECT_EQ(h.backend.widget(*page.cmdNext)->geometry(),
                  QRect(px(3120, dpi), px(5040, dpi), px(1335, dpi), px(375, dpi)));

        // Frames are opaque: one moved over the picture box (added before it) hides its border.
        QWidget* picture = h.backend.widget(*page.imgPicture);
        const QPoint border = picture->mapTo(h.backend.window(page), QPoint(0, 150));
        const double ratio = image.devicePixelRatio();
        h.app.dispatch([&] { page.fraChoice->move(0, 1500, 7335, 2655); });
        const QImage covered = h.backend.screenshot(page);
        EXPECT_NE(covered.pixelColor(border * ratio), image.pixelColor(border * ratio));

        const std::string mainName = "main_" + std::to_string(static_cast<int>(dpi)) + "dpi.png";
        EXPECT_TRUE(h.backend.saveScreenshot(h.app.form<MainForm>(), (dir / mainName).string()));
    }
}

} // namespace
} // namespace dw::qt::testing
