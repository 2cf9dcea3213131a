#include "dw/datedrecord/writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "dw/runtime/error.h"

namespace dw::datedrecord {
namespace {

[[noreturn]] void raiseOpenError(int e) {
    switch (e) {
    case ENOENT:
    case ENOTDIR:
        raise(err::kPathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
        raise(err::kPermissionDenied);
    case ENOSPC:
    case EDQUOT:
        raise(err::kDiskFull);
    default:
        raise(err::kPathFileAccess);
    }
}

[[noreturn]] void raiseWriteError(int e) {
    if (e == ENOSPC || e == EDQUOT) {
        raise(err::kDiskFull);
    }
    raise(err::kDeviceIoError);
}

} // namespace

Writer::Writer(std::string path) : path_(std::move(path)) {
    std::vector<char> name(path_.begin(), path_.end());
    const std::string suffix = ".XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        raiseOpenError(errno);
    }
    tempPath_ = name.data();
    ::fchmod(fd, 0644);
    file_.reset(::fdopen(fd, "wb"));
    if (!file_) {
        const int e = errno;
        ::close(fd);
        ::unlink(tempPath_.c_str());
        raiseOpenError(e);
    }
}

Writer::~Writer() {
    if (file_) {
        file_.reset();
        ::unlink(tempPath_.c_str());
    }
}

Writer::Writer(Writer&& other) noexcept
    : path_(std::move(other.path_)), tempPath_(std::move(other.tempPath_)),
      file_(std::move(other.file_)) {}

Writer& Writer::operator=(Writer&& other) noexcept {
    if (this != &other) {
        if (file_) {
            file_.reset();
            ::unlink(tempPath_.c_str());
        }
        path_ = std::move(other.path_);
        tempPath_ = std::move(other.tempPath_);
        file_ = std::move(other.file_);
    }
    return *this;
}

void Writer::add(const Record& record) {
    if (!file_) {
        raise(err::kBadFileMode);
    }
    const std::string bytes = encode(record);
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
        raiseWriteError(errno);
    }
}

void Writer::commit() {
    if (!file_) {
        raise(err::kBadFileMode);
    }
    if (std::fflush(file_.get()) != 0 || ::fsync(::fileno(file_.get())) != 0) {
        raiseWriteError(errno);
    }
    std::FILE* f = file_.release();
    if (std::fclose(f) != 0) {
        const int e = errno;
        ::unlink(tempPath_.c_str());
        raiseWriteError(e);
    }
    if (::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        ::unlink(tempPath_.c_str());
        raise(err::kPathFileAccess);
    }
}

} // namespace dw::datedrecord
