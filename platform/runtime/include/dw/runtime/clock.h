#pragma once
// The clock behind an interface so that tests run on a virtual one.

#include <cstdint>

#include "dw/runtime/date.h"

namespace dw {

class Clock {
public:
    virtual ~Clock() = default;
    /// Seconds since midnight, local time, with fractions (the original `Timer`).
    virtual double secondsOfDay() const = 0;
    /// Today's local date.
    virtual Date today() const = 0;
    /// Milliseconds of a monotonic clock, for intervals.
    virtual int64_t monotonicMs() const = 0;
};

/// The machine's clock.
class SystemClock final : public Clock {
public:
    double secondsOfDay() const override;
    Date today() const override;
    int64_t monotonicMs() const override;
};

/// A clock that moves only when told to; the headless backend advances it.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(Date today = Date{2027, 1, 4}, double secondsOfDay = 9 * 3600.0)
        : date_(today), seconds_(secondsOfDay) {}

    double secondsOfDay() const override { return seconds_; }
    Date today() const override { return date_; }
    int64_t monotonicMs() const override { return elapsedMs_; }

    /// Moves time forward, rolling the date over at midnight.
    void advanceMs(int64_t ms);
    void set(Date today, double secondsOfDay) {
        date_ = today;
        seconds_ = secondsOfDay;
    }

private:
    Date date_;
    double seconds_;
    int64_t elapsedMs_ = 0;
};

} // namespace dw
