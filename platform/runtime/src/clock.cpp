#include "dw/runtime/clock.h"

#include <chrono>
#include <ctime>

namespace dw {

namespace {
std::tm localNow(double* fraction) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    if (fraction != nullptr) {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
            1000;
        *fraction = static_cast<double>(ms) / 1000.0;
    }
    return tm;
}
} // namespace

double SystemClock::secondsOfDay() const {
    double fraction = 0;
    const std::tm tm = localNow(&fraction);
    return tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + fraction;
}

Date SystemClock::today() const {
    const std::tm tm = localNow(nullptr);
    return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

int64_t SystemClock::monotonicMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void VirtualClock::advanceMs(int64_t ms) {
    elapsedMs_ += ms;
    seconds_ += static_cast<double>(ms) / 1000.0;
    while (seconds_ >= 86400.0) {
        seconds_ -= 86400.0;
        date_ = Date::fromDays(date_.toDays() + 1);
    }
}

} // namespace dw
