#pragma once
// Reading a dated-record file: every complete record goes to a handler as soon as it is read;
// the first bad field ends the reading and is reported as a failure kind, so that each
// library can word its own diagnostics and status.

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "dw/datedrecord/format.h"

namespace dw::datedrecord {

/// Why reading stopped early, in the order the fields come.
enum class Failure {
    CannotOpen,  ///< the file could not be opened; nothing was read
    TitleLength, ///< a read error (not the end of the file) on a title length
    Title,       ///< fewer title bytes than stated
    MemoLength,  ///< the memo length could not be read
    Memo,        ///< fewer memo bytes than stated; always followed by Date
    Date,        ///< day, month or year could not be read
};

/// The diagnostic text both libraries pass to their hook for a failure
/// ("Error reading title string", ...).
const char* diagnosticText(Failure failure);

struct ReadResult {
    /// Records handed to the handler.
    int records = 0;
    /// Failures in the order they occurred: empty after a clean end, {Memo, Date} after a short
    /// memo, otherwise one entry.
    std::vector<Failure> failures;
    /// Title of the record whose memo was short, and the memo length it stated (empty and 0
    /// when no memo failure occurred).
    std::string shortMemoTitle;
    int shortMemoLength = 0;

    /// The handler asked to stop; what follows in the file was not read.
    bool stopped = false;

    bool ok() const { return failures.empty(); }
    bool opened() const { return failures.empty() || failures.front() != Failure::CannotOpen; }
    /// Whether a summary follows the failures: after any failure except CannotOpen.
    bool hasSummary() const { return !failures.empty() && opened(); }
    /// The record number of the summary ("Error occurred in record %d"): records + 2.
    int summaryRecordNumber() const { return records + 2; }
};

/// Receives each complete record. The record is only valid during the call.
using RecordHandler = std::function<void(const Record&)>;
/// The same, answering whether to go on: false stops the reading after this record.
using StoppingHandler = std::function<bool(const Record&)>;

/// Where the reader's bytes come from; a test can inject a failing one.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Reads up to `out.size()` bytes and returns how many were read. Fewer means the end
    /// of the data or a read error.
    virtual std::size_t read(std::span<std::byte> out) = 0;
    /// True once a read fell short because of an error rather than the end of the data.
    virtual bool failed() const = 0;
};

/// Reads records from a source until its end or the first failure.
ReadResult read(ByteSource& source, const RecordHandler& handler);
/// Reads records from bytes in memory.
ReadResult readBytes(std::span<const std::byte> bytes, const RecordHandler& handler);
/// Opens the file at `path` (bytes as given, no conversion) and reads it. A missing file,
/// a directory or a file without read permission gives Failure::CannotOpen.
ReadResult readFile(const std::string& path, const RecordHandler& handler);
/// Like readFile, until the handler answers false; the result then says `stopped`.
ReadResult readFileWhile(const std::string& path, const StoppingHandler& handler);

} // namespace dw::datedrecord
