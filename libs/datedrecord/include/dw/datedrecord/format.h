#pragma once
// The dated-record file: the batch of diary entries the wizard hands to its two libraries.
// The layout is described in libs/datedrecord/FORMAT.md; this header holds its constants.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dw::datedrecord {

/// Size of each length and date field: a little-endian signed 16-bit integer.
inline constexpr std::size_t kFieldSize = 2;
/// Bytes of a record besides its two texts: title length, memo length, day, month, year.
inline constexpr std::size_t kFixedSize = 5 * kFieldSize;
/// The longest text a length field can state.
inline constexpr std::size_t kMaxTextLength = 32767;
/// The memo written for an entry without one; readers treat it as no memo.
inline constexpr std::string_view kEmptyMemoMarker = "X";
/// Separates the title from the category name in the Organizer record file.
inline constexpr char kCategorySeparator = '^';

/// One dated record. The texts are single-byte ANSI (Windows-1252) bytes, not UTF-8.
struct Record {
    std::string title;
    std::string memo;
    int16_t day = 0;
    int16_t month = 0;
    int16_t year = 0;

    bool operator==(const Record&) const = default;
    /// True when the memo is the empty-memo marker.
    bool memoIsEmpty() const { return memo == kEmptyMemoMarker; }
};

/// The record's bytes as they appear in the file. Raises run-time error 6 (overflow) when a
/// text is longer than kMaxTextLength.
std::string encode(const Record& record);

} // namespace dw::datedrecord
