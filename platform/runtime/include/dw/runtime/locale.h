#pragma once
// The system's regional settings as the wizard uses them: short date, long time,
// month names. Pinned in tests; the program reads them from the environment.

#include <array>
#include <string>

#include "dw/runtime/date.h"

namespace dw {

struct Locale {
    /// Picture of the short date: d, dd, M, MM, yy, yyyy and literal characters.
    std::string shortDate = "dd/MM/yyyy";
    /// Picture of the long time: H, HH, h, hh, m, mm, s, ss, tt (AM/PM) and literals.
    std::string longTime = "HH:mm:ss";
    std::array<std::string, 12> monthNames{"January",   "February", "March",    "April",
                                           "May",       "June",     "July",     "August",
                                           "September", "October",  "November", "December"};
    std::array<std::string, 12> abbrevMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::string am = "AM";
    std::string pm = "PM";

    /// The pinned default: British English.
    static Locale english() { return Locale{}; }
    /// From LC_TIME of the environment (date order only); falls back to english().
    static Locale fromEnvironment();

    std::string formatShortDate(const Date& d) const;
    std::string formatLongTime(double secondsOfDay) const;
    /// A custom picture: d, dd, ddd(d) are not used by the wizard; d, dd, M, MM, MMM, MMMM,
    /// yy, yyyy.
    std::string formatDate(const Date& d, const std::string& picture) const;
};

} // namespace dw
