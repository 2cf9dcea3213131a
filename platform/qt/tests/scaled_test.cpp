#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cmath>
#include <filesystem>

#include "test_forms.h"

namespace dw::qt::testing {
namespace {

// Before the QApplication exists: the scale factor of this test program's screen.
const bool kScaled = qputenv("QT_SCALE_FACTOR", "1.5");

// On a desktop that scales (here QT_SCALE_FACTOR=1.5, as a 144 dpi screen does), the backend
// works in logical pixels at 96 dpi and the screenshot has the screen's device pixels.
TEST(QtScaledScreen, ScreenshotHasDevicePixelsOfTheTwips) {
    ASSERT_TRUE(kScaled);
    QtHarness h(0);
    ASSERT_DOUBLE_EQ(h.backend.dpi(), 96.0);
    TestPage& page = h.showPage();
    const std::filesystem::path dir = std::filesystem::path(DW_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "page_scaled_1.5.png").string();
    ASSERT_TRUE(h.backend.saveScreenshot(page, path));
    const QImage image(QString::fromStdString(path));
    const double ratio = h.backend.window(page)->devicePixelRatioF();
    EXPECT_DOUBLE_EQ(ratio, 1.5);
    EXPECT_NEAR(image.width(), page.width() / 15.0 * ratio, 1.0);
    EXPECT_NEAR(image.height(), page.height() / 15.0 * ratio, 1.0);
}

} // namespace
} // namespace dw::qt::testing
