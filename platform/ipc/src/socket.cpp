#include "dw/ipc/socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "dw/runtime/error.h"

namespace dw::ipc {
namespace {

bool makeAddress(const std::filesystem::path& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    const std::string s = path.string();
    if (s.size() + 1 > sizeof addr.sun_path) {
        return false;
    }
    std::memcpy(addr.sun_path, s.c_str(), s.size() + 1);
    return true;
}

bool peerCredentials(int fd, uid_t& uid, pid_t& pid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
        return false;
    }
    uid = cred.uid;
    pid = cred.pid;
    return true;
}

void setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

} // namespace

void checkPrivateDirectory(const std::filesystem::path& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0) {
        raise(err::kPermissionDenied);
    }
}

std::filesystem::path runtimeDirectory() {
    std::filesystem::path dir;
    if (const char* own = std::getenv("DW_IPC_DIR"); own != nullptr && *own != '\0') {
        dir = own;
    } else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg != nullptr && *xdg != '\0') {
        dir = std::filesystem::path(xdg) / "dayweave";
    } else {
        dir = "/tmp/dayweave-" + std::to_string(::geteuid());
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        raise(err::kPathNotFound);
    }
    checkPrivateDirectory(dir);
    return dir;
}

std::string socketFileName(const std::string& prefix, const std::string& name) {
    static const char* hex = "0123456789abcdef";
    std::string out = prefix;
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.') {
            out.push_back(static_cast<char>(c));
        } else if (c >= 'A' && c <= 'Z') {
            out.push_back(static_cast<char>(c - 'A' + 'a'));
        } else {
            out.push_back('_');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out + ".sock";
}

// Connection ------------------------------------------------------------------------------

Connection::Connection(int fd) : fd_(fd) {
    if (fd_ >= 0) {
        setNonBlocking(fd_);
        if (!peerCredentials(fd_, peerUid_, peerPid_)) {
            close();
        }
    }
}

Connection::Connection(Connection&& other) noexcept
    : fd_(other.fd_), peerUid_(other.peerUid_), peerPid_(other.peerPid_),
      out_(std::move(other.out_)), parser_(std::move(other.parser_)) {
    other.fd_ = -1;
}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        peerUid_ = other.peerUid_;
        peerPid_ = other.peerPid_;
        out_ = std::move(other.out_);
        parser_ = std::move(other.parser_);
        other.fd_ = -1;
    }
    return *this;
}

Connection::~Connection() {
    close();
}

void Connection::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    out_.clear();
}

std::optional<Connection> Connection::connect(const std::filesystem::path& path) {
    sockaddr_un addr{};
    if (!makeAddress(path, addr)) {
        return std::nullopt;
    }
    // Non-blocking from the start: a local connect then never blocks the caller (a listener
    // with a full backlog answers EAGAIN at once).
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    Connection c(fd);
    if (!c.isOpen() || c.peerUid() != ::geteuid()) {
        return std::nullopt;
    }
    return c;
}

bool Connection::send(const Message& message) {
    if (fd_ < 0) {
        return false;
    }
    out_ += encodeFrame(message);
    return flush();
}

bool Connection::flush() {
    while (fd_ >= 0 && !out_.empty()) {
        const ssize_t n = ::send(fd_, out_.data(), out_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            out_.erase(0, static_cast<size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            close();
            return false;
        }
    }
    return fd_ >= 0;
}

bool Connection::receive(std::vector<Message>& messages) {
    if (fd_ < 0) {
        return false;
    }
    char buf[8192];
    bool peerClosed = false;
    for (;;) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n > 0) {
            parser_.feed(std::string_view(buf, static_cast<size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            peerClosed = true;
        }
        break;
    }
    try {
        while (auto m = parser_.next()) {
            messages.push_back(std::move(*m));
        }
    } catch (const FrameError&) {
        close();
        return false;
    }
    if (peerClosed) {
        close();
        return false;
    }
    return true;
}

void Connection::waitReady(int timeoutMs) const {
    if (fd_ < 0) {
        return;
    }
    pollfd p{fd_, static_cast<short>(POLLIN | (out_.empty() ? 0 : POLLOUT)), 0};
    ::poll(&p, 1, timeoutMs);
}

// Listener --------------------------------------------------------------------------------

Listener::Listener(std::filesystem::path path) : path_(std::move(path)) {
    sockaddr_un addr{};
    if (!makeAddress(path_, addr)) {
        raise(err::kBadFileName);
    }
    struct stat st {};
    if (::lstat(path_.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            raise(err::kPermissionDenied);
        }
        if (Connection::connect(path_)) {
            raise(err::kPermissionDenied); // somebody serves this name already
        }
        ::unlink(path_.c_str());
    }
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        raise(err::kDeviceIoError);
    }
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(fd_, 16) != 0) {
        ::close(fd_);
        fd_ = -1;
        raise(err::kPermissionDenied);
    }
    setNonBlocking(fd_);
}

Listener::~Listener() {
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
}

std::optional<Connection> Listener::accept() {
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        Connection c(fd);
        if (c.isOpen() && c.peerUid() == ::geteuid()) {
            return c;
        }
        ++refused_; // another user, or credentials unknown: closed by c's destructor
    }
}

void waitReadable(const std::vector<int>& fds, int timeoutMs) {
    std::vector<pollfd> p;
    p.reserve(fds.size());
    for (const int fd : fds) {
        if (fd >= 0) {
            p.push_back({fd, POLLIN, 0});
        }
    }
    ::poll(p.data(), p.size(), timeoutMs);
}

} // namespace dw::ipc
