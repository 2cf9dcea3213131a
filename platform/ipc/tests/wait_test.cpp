#include "dw/ipc/wait.h"

#include <gtest/gtest.h>

#include "dw/headless/headless.h"
#include "dw/runtime/error.h"
#include "dw/runtime_testing/error_of.h"

namespace dw::ipc {
namespace {

using dw::runtime_testing::errorOf;

struct TimerForm : forms::Form {
    static constexpr const char* kName = "frmWait";
    explicit TimerForm(forms::Application& a) : Form(a, kName), tmr(add<forms::Timer>("tmr")) {}
    forms::Timer& tmr;
};

TEST(Wait, WindowMessagesRunAndEscapeEndsTheWait) {
    headless::Harness h;
    h.app.registerForm<TimerForm>();
    EscapeLatch escape;
    ApplicationPump pump(h.app, escape);
    auto& f = h.app.form<TimerForm>();
    int ticks = 0;
    f.tmr.setInterval(5);
    f.tmr.onTimer = [&] {
        EXPECT_TRUE(escape.waiting());
        if (++ticks == 3) {
            escape.press();
        }
    };
    f.tmr.setEnabled(true);
    h.app.dispatch([&] {
        EXPECT_EQ(
            errorOf([&] { waitUntil(pump, -1, err::kDdeTimeout, [](int) { return false; }); }),
            err::kDdeUserEscape);
    });
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(escape.take()); // the wait took the press
    EXPECT_FALSE(escape.waiting());
}

TEST(Wait, TimesOutWithTheGivenNumberAndStopsWhenDone) {
    NullPump pump;
    EXPECT_EQ(errorOf([&] { waitUntil(pump, 30, err::kDdeNoResponse, [](int) { return false; }); }),
              err::kDdeNoResponse);
    int polls = 0;
    waitUntil(pump, 1000, err::kDdeTimeout, [&](int) { return ++polls == 4; });
    EXPECT_EQ(polls, 4);
}

} // namespace
} // namespace dw::ipc
