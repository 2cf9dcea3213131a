#pragma once
// Local stream sockets between programs of one user: a listener bound in the per-user
// runtime folder and non-blocking connections that carry framed messages. Both ends check
// the peer's user (SO_PEERCRED) and refuse anyone else.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dw/ipc/frame.h"

namespace dw::ipc {

/// The per-user runtime folder: $DW_IPC_DIR when set, else $XDG_RUNTIME_DIR/dayweave, else
/// /tmp/dayweave-<uid>. Created with mode 0700; raises 70 (permission denied) when it is not
/// a real folder owned by this user and closed to everyone else.
std::filesystem::path runtimeDirectory();

/// Checks that a folder is a directory (not a link) owned by this user with no rights for
/// group or others; raises 70 otherwise.
void checkPrivateDirectory(const std::filesystem::path& dir);

/// A socket file name made from a name of any text: letters, digits, '-' and '.' stay
/// (letters in lower case, names are case-insensitive), everything else becomes _XX.
std::string socketFileName(const std::string& prefix, const std::string& name);

/// One end of a connection; owns its descriptor.
class Connection {
public:
    /// Takes a connected socket; makes it non-blocking.
    explicit Connection(int fd);
    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    /// Connects to a listener; nothing when nobody listens there or the listener runs as
    /// another user.
    static std::optional<Connection> connect(const std::filesystem::path& path);

    int fd() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    /// The user at the other end.
    uid_t peerUid() const { return peerUid_; }
    pid_t peerPid() const { return peerPid_; }

    /// Queues a message and writes what the socket takes; false when the peer is gone.
    bool send(const Message& message);
    /// Writes queued bytes; false when the peer is gone.
    bool flush();
    bool hasPendingOutput() const { return !out_.empty(); }
    /// Reads what has arrived and appends the whole messages; false when the peer closed
    /// the connection or sent bytes that are not frames (the connection is then closed).
    bool receive(std::vector<Message>& messages);
    /// Waits up to timeoutMs for input (or for room to write queued output).
    void waitReady(int timeoutMs) const;
    void close();

private:
    int fd_ = -1;
    uid_t peerUid_ = static_cast<uid_t>(-1);
    pid_t peerPid_ = 0;
    std::string out_;
    FrameParser parser_;
};

/// A listening socket at a path; removes its socket file when destroyed.
class Listener {
public:
    /// Binds at path. A stale socket file nobody listens on is replaced; raises 70 when
    /// another program listens there already, 64 when the path is too long for a socket.
    explicit Listener(std::filesystem::path path);
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    ~Listener();

    /// The next waiting connection of this user, or nothing. Connections of other users
    /// are closed at once.
    std::optional<Connection> accept();
    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    /// How many connections were refused because their peer was another user.
    int refusedPeers() const { return refused_; }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    int refused_ = 0;
};

/// Waits until one of the descriptors can be read, at most timeoutMs.
void waitReadable(const std::vector<int>& fds, int timeoutMs);

} // namespace dw::ipc
