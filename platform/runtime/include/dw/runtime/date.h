#pragma once
// A civil date (proleptic Gregorian), the unit of every dated entry.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dw {

struct Date {
    int year = 1899;
    int month = 12;
    int day = 30;

    auto operator<=>(const Date&) const = default;

    /// Days since 1970-01-01.
    int64_t toDays() const;
    static Date fromDays(int64_t days);
    /// 0 Sunday .. 6 Saturday.
    int weekday() const;
    bool valid() const;
    /// "YYYY-MM-DD".
    std::string iso() const;
    /// Parses "YYYY-MM-DD" (a time part after it is ignored); nullopt when it is not a date.
    static std::optional<Date> parseIso(std::string_view text);
};

int daysInMonth(int year, int month);

} // namespace dw
