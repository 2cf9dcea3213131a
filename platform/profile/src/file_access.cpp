#include "dw/profile/file_access.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dw/fileio/atomic_file.h"
#include "dw/fileio/unique_fd.h"
#include "dw/runtime/error.h"

namespace dw::profile {

using Fd = fileio::UniqueFd;

std::optional<std::string> SystemFileAccess::read(const std::filesystem::path& file) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

bool SystemFileAccess::exists(const std::filesystem::path& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 || errno != ENOENT;
}

bool SystemFileAccess::writeTemporary(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t n = ::write(fd, content.data(), content.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool SystemFileAccess::replace(const std::filesystem::path& file, std::string_view content) {
    try {
        fileio::AtomicFile temporary(file);
        if (!writeTemporary(temporary.descriptor(), content)) {
            return false; // the temporary file goes with it; the old file stays
        }
        temporary.commit();
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

FileAccess& systemFileAccess() {
    static SystemFileAccess files;
    return files;
}

} // namespace dw::profile
