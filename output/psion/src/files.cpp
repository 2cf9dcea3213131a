#include "dw/psion/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "dw/runtime/error.h"

namespace dw::psion {

namespace {
// Closes a descriptor when it goes.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            raise(errno == ENOSPC || errno == EDQUOT ? err::kDiskFull : err::kDeviceIoError);
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}
} // namespace

int32_t fileErrorNumber(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return err::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return err::kPermissionDenied;
    case ENAMETOOLONG:
    case EINVAL:
    case EILSEQ:
        return err::kBadFileName;
    case ENOSPC:
    case EDQUOT:
        return err::kDiskFull;
    case EIO:
        return err::kDeviceIoError;
    default:
        return err::kPathFileAccess;
    }
}

std::string readWholeFile(const std::filesystem::path& path) {
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) {
        raise(errno == ENOENT ? err::kFileNotFound : fileErrorNumber(errno));
    }
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(f.fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            raise(errno == EISDIR ? err::kPathFileAccess : err::kDeviceIoError);
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

void replaceFile(const std::filesystem::path& path, std::string_view bytes) {
    std::string temp = path.string() + ".XXXXXX";
    Fd f{::mkostemp(temp.data(), O_CLOEXEC)};
    if (f.fd < 0) {
        raise(fileErrorNumber(errno));
    }
    struct stat st {};
    ::fchmod(f.fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    try {
        writeAll(f.fd, bytes);
        if (::fsync(f.fd) != 0) {
            raise(err::kDeviceIoError);
        }
        if (::rename(temp.c_str(), path.c_str()) != 0) {
            raise(err::kPathFileAccess);
        }
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
}

void appendToFile(const std::filesystem::path& path, std::string_view bytes) {
    Fd f{::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)};
    if (f.fd < 0) {
        raise(fileErrorNumber(errno));
    }
    writeAll(f.fd, bytes);
}

} // namespace dw::psion
