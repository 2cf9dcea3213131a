#pragma once
// Writing a dated-record file. The records go to a temporary file beside the target, which
// replaces the target only at commit(), so a reader never sees a half-written batch and a
// shorter batch leaves nothing of an earlier, longer one.

#include <optional>
#include <string>

#include "dw/datedrecord/format.h"
#include "dw/fileio/atomic_file.h"

namespace dw::datedrecord {

class Writer {
public:
    /// Starts a new batch for `path` (a link is followed; a replaced file keeps its mode).
    /// Raises a run-time error (75 path/file access, 76 path not found, 70 permission denied,
    /// 64 bad file name) when the temporary file cannot be created.
    explicit Writer(std::string path);
    /// Discards the batch unless it was committed; the target stays as it was.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    Writer(Writer&&) noexcept;
    Writer& operator=(Writer&&) noexcept;

    /// Appends one record. Raises 6 for a text longer than kMaxTextLength, 61 when the disk
    /// is full, 57 on another write error.
    void add(const Record& record);
    /// Flushes the batch to disk and puts it in place of the target (an empty batch gives an
    /// empty file). Raises 57/61 on a write error, 75 when the rename fails, 54 when the
    /// batch was committed already.
    void commit();

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::optional<fileio::AtomicFile> file_;
};

/// Writes `records` as the whole file at `path` (Writer, add each, commit).
template <typename Range> void writeFile(const std::string& path, const Range& records) {
    Writer writer(path);
    for (const Record& r : records) {
        writer.add(r);
    }
    writer.commit();
}

} // namespace dw::datedrecord
