// The dump of the dates table (DWDates.tsv) and its conversion to the SQLite database that
// the wizard reads. The format is described in tools/datesdb/README.md.
#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace dw::datesdb {

/// One row of DWDates. EventDate is an ISO date, YYYY-MM-DD.
struct DateRecord {
    std::int32_t id = 0;
    std::string eventDate;
    std::string eventTitle;
    std::string eventMemo;
    std::int32_t sid = 0;
    std::int32_t tid = 0;
    std::int16_t country = 0;
    bool special = false;
    std::int32_t highRele = 0;
    std::int32_t lowRele = 0;
    std::int32_t highPar = 0;
    std::int32_t lowPar = 0;
    std::int32_t region = 0;
};

struct Dump {
    std::vector<std::pair<std::string, std::string>> meta;
    std::vector<DateRecord> records;
};

/// A dump that breaks the format; the message names the line.
class DumpError : public std::runtime_error {
public:
    DumpError(std::size_t line, const std::string& what);
    [[nodiscard]] std::size_t line() const noexcept { return line_; }

private:
    std::size_t line_;
};

/// Failure of the database engine while writing.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Reads and checks a whole dump: column header, field count and types, real calendar dates,
/// unique IDs above 0, value ranges of every column.
[[nodiscard]] Dump parseDump(std::istream& in);

/// Writes the dump as a new database file at `path` (replacing it only once it is complete).
void writeDatabase(const Dump& dump, const std::filesystem::path& path);

} // namespace dw::datesdb
