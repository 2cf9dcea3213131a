#include "dw/dde/server.h"

#include <algorithm>

#include "dw/dde/protocol.h"
#include "dw/runtime/text.h"

namespace dw::dde {

struct Server::Peer {
    ipc::Connection conn;
    Conversation conversation;
    bool initiated = false;
};

Server::Server(const std::string& serviceName, Service& service)
    : service_(service), listener_(servicePath(serviceName)) {}

Server::~Server() {
    closeAll();
}

std::vector<int> Server::fds() const {
    std::vector<int> out{listener_.fd()};
    for (const auto& p : peers_) {
        out.push_back(p->conn.fd());
    }
    return out;
}

size_t Server::conversationCount() const {
    return static_cast<size_t>(
        std::count_if(peers_.begin(), peers_.end(), [](const auto& p) { return p->initiated; }));
}

void Server::closeAll() {
    for (auto& p : peers_) {
        if (p->initiated) {
            service_.terminated(p->conversation);
        }
    }
    peers_.clear();
}

void Server::poll(int timeoutMs) {
    ipc::waitReadable(fds(), timeoutMs);
    while (auto c = listener_.accept()) {
        auto peer = std::make_unique<Peer>(Peer{std::move(*c), {nextId_++, {}}, false});
        peers_.push_back(std::move(peer));
    }
    for (auto& p : peers_) {
        std::vector<ipc::Message> got;
        const bool open = p->conn.receive(got);
        for (const auto& m : got) {
            if (p->conn.isOpen()) {
                handle(*p, m);
            }
        }
        if (!open || !p->conn.isOpen()) {
            if (p->initiated) {
                p->initiated = false;
                service_.terminated(p->conversation);
            }
            p->conn.close();
        } else {
            p->conn.flush();
        }
    }
    std::erase_if(peers_, [](const auto& p) { return !p->conn.isOpen(); });
}

void Server::handle(Peer& p, const ipc::Message& m) {
    auto answer = [&](const Reply& r) {
        switch (r.kind) {
        case Reply::Kind::Ack:
            p.conn.send({kAck, m.seq, {toAnsi(r.value)}});
            break;
        case Reply::Kind::Refuse:
            p.conn.send({kRefuse, m.seq, {}});
            break;
        case Reply::Kind::Busy:
            p.conn.send({kBusy, m.seq, {}});
            break;
        case Reply::Kind::Silent:
            break;
        }
    };
    if (m.kind == kInitiate) {
        if (p.initiated) {
            answer(Reply::refuse());
            return;
        }
        p.conversation.topic = fromAnsi(m.field(0));
        p.initiated = service_.acceptTopic(p.conversation.topic);
        answer(p.initiated ? Reply::ack() : Reply::refuse());
        if (!p.initiated) {
            p.conn.close();
        }
        return;
    }
    if (!p.initiated || m.kind == kTerminate) {
        p.conn.close(); // nothing but an opening is valid before the conversation exists
        return;
    }
    switch (m.kind) {
    case kRequest:
        answer(service_.request(p.conversation, fromAnsi(m.field(0))));
        break;
    case kPoke:
        answer(service_.poke(p.conversation, fromAnsi(m.field(0)), fromAnsi(m.field(1))));
        break;
    case kExecute:
        answer(service_.execute(p.conversation, fromAnsi(m.field(0))));
        break;
    default:
        answer(Reply::refuse());
        break;
    }
}

} // namespace dw::dde
