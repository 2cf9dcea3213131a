#pragma once
// Whole-file access behind an interface, so tests can inject failures.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace dw::profile {

/// Reads and replaces whole files. Implementations never throw.
class FileAccess {
public:
    virtual ~FileAccess() = default;

    /// The file's bytes, or nullopt when it does not exist or cannot be read.
    virtual std::optional<std::string> read(const std::filesystem::path& file) = 0;
    /// Whether anything (file, folder, dangling link) is at `file`. A writer uses it to tell a
    /// missing file, which it may create, from one it cannot read, which it must not replace.
    virtual bool exists(const std::filesystem::path& file) = 0;
    /// Replaces the file with `content` (creating it when missing) so that a reader sees either
    /// the old file or the new one, never a mix. Returns false on failure; the old file is
    /// then unchanged.
    virtual bool replace(const std::filesystem::path& file, std::string_view content) = 0;
};

/// The real file system. `replace` goes through a fileio::AtomicFile: a temporary file in the
/// same folder, flushed to disk (fsync) and renamed over the target, then the folder synced.
class SystemFileAccess : public FileAccess {
public:
    std::optional<std::string> read(const std::filesystem::path& file) override;
    bool exists(const std::filesystem::path& file) override;
    bool replace(const std::filesystem::path& file, std::string_view content) override;

protected:
    /// Writes `content` to the open temporary file `fd`. A test overrides it to fail part way.
    virtual bool writeTemporary(int fd, std::string_view content);
};

/// The process-wide SystemFileAccess.
FileAccess& systemFileAccess();

} // namespace dw::profile
