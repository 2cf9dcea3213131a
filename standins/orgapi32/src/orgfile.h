#pragma once
// The stand-in's Organizer file: sections with their entries and a password hash, kept as a
// UTF-8 text file a person can read (layout in standins/orgapi32/FORMAT.md).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dw::orgapi32 {

/// Error codes the stand-in's ordinal 821 reports for the last failed call.
namespace code {
inline constexpr int32_t kBadHandle = 1;
inline constexpr int32_t kCannotRead = 2;
inline constexpr int32_t kBadFormat = 3;
inline constexpr int32_t kWrongPassword = 4;
inline constexpr int32_t kNoSuchSection = 5;
inline constexpr int32_t kWrongSectionKind = 6;
inline constexpr int32_t kBadEntry = 7;
inline constexpr int32_t kCannotWrite = 8;
inline constexpr int32_t kBadArgument = 9;
} // namespace code

enum class SectionKind : int32_t { Calendar = 0x100, Anniversary = 0x600 };

struct Stamp {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const Stamp&) const = default;
    /// Month 1-12, day 1-31, hour 0-23, minute and second 0-59, year 0-65535.
    bool valid() const;
};

struct Entry {
    Stamp start;
    Stamp end;     ///< calendar entries only
    int month = 0; ///< anniversary entries only
    int day = 0;   ///< anniversary entries only
    std::string text;
    std::vector<std::string> categories;

    bool operator==(const Entry&) const = default;
};

struct Section {
    std::string key;
    std::string title;
    SectionKind kind = SectionKind::Calendar;
    std::vector<Entry> entries;

    bool operator==(const Section&) const = default;
};

struct OrgFile {
    std::string passwordHash;
    std::vector<Section> sections;

    bool operator==(const OrgFile&) const = default;
    /// The section with this key (exact match), or nullptr.
    Section* find(std::string_view key);
};

/// A file that cannot be read, written or understood; `code()` is one of `code::`.
class FileError : public std::runtime_error {
public:
    FileError(int32_t code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int32_t code() const noexcept { return code_; }

private:
    int32_t code_;
};

/// The file's text. Texts are escaped so that every record stays on one line.
std::string serialize(const OrgFile& file);
/// Parses a file's text; throws FileError(kBadFormat) naming the first bad line.
OrgFile parse(std::string_view text);

/// Reads and parses the file at `path`; throws FileError (kCannotRead or kBadFormat).
OrgFile load(const std::string& path);
/// Writes the file through a temporary file beside it that is flushed and renamed over it;
/// throws FileError(kCannotWrite).
void save(const std::string& path, const OrgFile& file);

/// A salted one-way hash of the password bytes (crypt(3) with the system's preferred method).
std::string hashPassword(std::string_view password);
/// Whether `password` matches a hash made by hashPassword.
bool checkPassword(std::string_view hash, std::string_view password);

/// What the orgfile command prints: every section and its entries, one line each.
std::string listing(const OrgFile& file);

} // namespace dw::orgapi32
