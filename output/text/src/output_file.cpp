#include "dw/rtf/output_file.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dw/runtime/error.h"

namespace dw::rtf {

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

OutputFile::OutputFile(std::filesystem::path path) : path_(std::move(path)) {
    // A link is followed: the file it points at is replaced, the link stays.
    std::error_code ec;
    if (std::filesystem::is_symlink(path_, ec)) {
        if (auto target = std::filesystem::canonical(path_, ec); !ec) {
            path_ = std::move(target);
        }
    }
    std::filesystem::path folder = path_.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // A file name that names a folder (or is empty) is refused before anything is made.
    struct stat st {};
    if (path_.filename().empty() || (::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        raise(err::kPathFileAccess);
    }
    const std::string pattern =
        (folder / ("." + path_.filename().string() + ".tmpXXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        raise(fileErrorNumber(errno));
    }
    temporary_ = name.data();
    // A replaced file keeps its permissions; a new one gets those of a document, not
    // mkostemp's 0600.
    ::fchmod(fd_, ::stat(path_.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
}

void OutputFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            raise(errno == ENOSPC || errno == EDQUOT ? err::kDiskFull : err::kDeviceIoError);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void OutputFile::commit() {
    if (::fsync(fd_) != 0) {
        raise(errno == ENOSPC || errno == EDQUOT ? err::kDiskFull : err::kDeviceIoError);
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        raise(errno == ENOSPC || errno == EDQUOT ? err::kDiskFull : err::kDeviceIoError);
    }
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        raise(err::kPathFileAccess);
    }
    temporary_.clear();
    std::filesystem::path folder = path_.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir); // best effort: the rename has happened
        ::close(dir);
    }
}

} // namespace dw::rtf
