#include "datesdb/dump.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <set>
#include <string_view>

namespace dw::datesdb {
namespace {

constexpr std::array<std::string_view, 13> kColumns = {
    "ID",      "EventDate", "EventTitle", "EventMemo", "SID",    "TID",   "Country",
    "Special", "HighRele",  "LowRele",    "HighPar",   "LowPar", "Region"};
constexpr std::int64_t kMaxMask = 0x7fffffff; // 31 public-holiday entries per mask
constexpr std::int64_t kMaxRegion = (1 << 19) - 1;

std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

std::string unescape(std::string_view field, std::size_t line) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            out += field[i];
            continue;
        }
        if (++i == field.size()) {
            throw DumpError(line, "backslash at the end of a field");
        }
        switch (field[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        default:
            throw DumpError(line, std::string("unknown escape \\") + field[i]);
        }
    }
    return out;
}

std::int64_t number(std::string_view field, std::string_view column, std::int64_t low,
                    std::int64_t high, std::size_t line) {
    std::int64_t value = 0;
    const auto* end = field.data() + field.size();
    const auto [ptr, ec] = std::from_chars(field.data(), end, value);
    if (field.empty() || ec != std::errc{} || ptr != end) {
        throw DumpError(line,
                        std::string(column) + " is not a number: '" + std::string(field) + "'");
    }
    if (value < low || value > high) {
        throw DumpError(line, std::string(column) + " out of range: " + std::string(field));
    }
    return value;
}

bool isLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

void checkDate(std::string_view d, std::size_t line) {
    const auto digits = [&](std::size_t from, std::size_t n) {
        int v = 0;
        for (std::size_t i = from; i < from + n; ++i) {
            if (d[i] < '0' || d[i] > '9') {
                throw DumpError(line, "EventDate is not YYYY-MM-DD: '" + std::string(d) + "'");
            }
            v = v * 10 + (d[i] - '0');
        }
        return v;
    };
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') {
        throw DumpError(line, "EventDate is not YYYY-MM-DD: '" + std::string(d) + "'");
    }
    const int y = digits(0, 4);
    const int m = digits(5, 2);
    const int day = digits(8, 2);
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = (m == 2 && isLeap(y)) ? 29 : (m >= 1 && m <= 12 ? kDays[m - 1] : 0);
    if (y < 1900 || day < 1 || day > last) {
        throw DumpError(line, "EventDate is not a calendar date: " + std::string(d));
    }
}

DateRecord parseRecord(std::string_view text, std::size_t line) {
    const auto f = splitTabs(text);
    if (f.size() != kColumns.size()) {
        throw DumpError(line, "expected " + std::to_string(kColumns.size()) + " fields, found " +
                                  std::to_string(f.size()));
    }
    const auto i32 = [&](std::size_t i, std::int64_t low, std::int64_t high) {
        return static_cast<std::int32_t>(number(f[i], kColumns[i], low, high, line));
    };
    DateRecord r;
    r.id = i32(0, 1, 0x7fffffff);
    checkDate(f[1], line);
    r.eventDate = std::string(f[1]);
    r.eventTitle = unescape(f[2], line);
    if (r.eventTitle.empty()) {
        throw DumpError(line, "EventTitle is empty");
    }
    r.eventMemo = unescape(f[3], line);
    r.sid = i32(4, 0, 32767);
    r.tid = i32(5, 0, 32767);
    r.country = static_cast<std::int16_t>(i32(6, 0, 6));
    r.special = i32(7, 0, 1) == 1;
    r.highRele = i32(8, 0, kMaxMask);
    r.lowRele = i32(9, 0, kMaxMask);
    r.highPar = i32(10, 0, kMaxMask);
    r.lowPar = i32(11, 0, kMaxMask);
    r.region = i32(12, 0, kMaxRegion);
    return r;
}

} // namespace

DumpError::DumpError(std::size_t line, const std::string& what)
    : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}

Dump parseDump(std::istream& in) {
    Dump dump;
    std::set<std::int32_t> ids;
    bool haveColumns = false;
    std::string text;
    std::size_t line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (text.empty() || text.front() == '#') {
            continue;
        }
        if (text.starts_with("@meta\t")) {
            const auto f = splitTabs(text);
            if (f.size() != 3) {
                throw DumpError(line, "@meta needs a key and a value");
            }
            dump.meta.emplace_back(unescape(f[1], line), unescape(f[2], line));
            continue;
        }
        if (text.starts_with("@columns")) {
            const auto f = splitTabs(text);
            if (f.size() != kColumns.size() + 1 ||
                !std::equal(kColumns.begin(), kColumns.end(), f.begin() + 1)) {
                throw DumpError(line, "unexpected column list");
            }
            haveColumns = true;
            continue;
        }
        if (!haveColumns) {
            throw DumpError(line, "record before the @columns line");
        }
        auto record = parseRecord(text, line);
        if (!ids.insert(record.id).second) {
            throw DumpError(line, "ID " + std::to_string(record.id) + " appears twice");
        }
        dump.records.push_back(std::move(record));
    }
    if (!haveColumns) {
        throw DumpError(line, "no @columns line");
    }
    return dump;
}

} // namespace dw::datesdb
