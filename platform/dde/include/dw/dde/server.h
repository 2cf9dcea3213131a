#pragma once
// The server end of DDE conversations, for the programs that stand in for the wizard's DDE
// peers. A Server listens for one service; a Service answers the conversations' operations.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dw/ipc/socket.h"

namespace dw::dde {

/// How the server answers one operation.
struct Reply {
    enum class Kind { Ack, Refuse, Busy, Silent };
    Kind kind = Kind::Ack;
    std::string value;

    static Reply ack(std::string value = {}) { return {Kind::Ack, std::move(value)}; }
    static Reply refuse() { return {Kind::Refuse, {}}; }
    static Reply busy() { return {Kind::Busy, {}}; }
    /// No answer at all: the client times out (a server stuck in work).
    static Reply silent() { return {Kind::Silent, {}}; }
};

/// One open conversation, as the service sees it.
struct Conversation {
    int id = 0;
    std::string topic;
};

/// What a server does; every text is UTF-8 (the server converts from and to ANSI).
class Service {
public:
    virtual ~Service() = default;
    /// Whether a conversation on the topic is accepted (topics are compared by the service).
    virtual bool acceptTopic(const std::string& topic) = 0;
    virtual Reply request(const Conversation& c, const std::string& item) = 0;
    virtual Reply poke(const Conversation& c, const std::string& item,
                       const std::string& value) = 0;
    virtual Reply execute(const Conversation& c, const std::string& command) = 0;
    /// The conversation ended (the client terminated it or went away).
    virtual void terminated(const Conversation&) {}
};

class Server {
public:
    /// Serves the service from the runtime folder; raises 70 when it is served already.
    Server(const std::string& serviceName, Service& service);
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;
    ~Server();

    /// Waits up to timeoutMs for something to do, then handles every arrived operation.
    void poll(int timeoutMs);
    /// The descriptors to watch in an event loop of one's own.
    std::vector<int> fds() const;
    size_t conversationCount() const;
    /// Ends every conversation; clients see them lost.
    void closeAll();

private:
    struct Peer;
    void handle(Peer& peer, const ipc::Message& m);

    Service& service_;
    ipc::Listener listener_;
    std::vector<std::unique_ptr<Peer>> peers_;
    int nextId_ = 1;
};

} // namespace dw::dde
