#include "dw/dde/link.h"

#include "dw/dde/protocol.h"
#include "dw/runtime/error.h"
#include "dw/runtime/text.h"

namespace dw::dde {

std::filesystem::path servicePath(const std::string& service) {
    return ipc::runtimeDirectory() / ipc::socketFileName("dde-", service);
}

Link::~Link() {
    close();
}

void Link::setLinkTopic(std::string topic) {
    if (mode_ != LinkMode::None) {
        close();
    }
    topic_ = std::move(topic);
}

void Link::close() {
    if (conn_ && conn_->isOpen()) {
        conn_->send({kTerminate, ++seq_, {}});
    }
    conn_.reset();
    mode_ = LinkMode::None;
}

void Link::setLinkMode(LinkMode mode) {
    close();
    if (mode == LinkMode::None) {
        return;
    }
    const size_t bar = topic_.find('|');
    const std::string service = topic_.substr(0, bar);
    const std::string topic = bar == std::string::npos ? std::string() : topic_.substr(bar + 1);
    if (service.empty()) {
        raise(err::kDdeNoResponse);
    }
    conn_ = ipc::Connection::connect(servicePath(service));
    if (!conn_) {
        raise(err::kDdeNoResponse);
    }
    mode_ = mode; // transact needs an open link; undone below on failure
    try {
        const Answer a = transact(kInitiate, {toAnsi(topic)}, err::kDdeNoResponse);
        if (a.kind != kAck) {
            raise(err::kDdeNoResponse);
        }
    } catch (const RuntimeError& e) {
        close();
        raise(e.number() == err::kDdeUserEscape ? err::kDdeUserEscape : err::kDdeNoResponse);
    }
}

Link::Answer Link::transact(uint8_t kind, std::vector<std::string> fields, int32_t timeoutError) {
    if (mode_ == LinkMode::None || !conn_ || !conn_->isOpen()) {
        close();
        raise(err::kDdeNotSupported);
    }
    const uint32_t seq = ++seq_;
    std::optional<Answer> answer;
    bool lost = !conn_->send({kind, seq, std::move(fields)});
    if (!lost) {
        ipc::waitUntil(pump_, timeoutMs_, timeoutError, [&](int sliceMs) {
            // The pump may have run a handler that closed this link.
            if (!conn_ || !conn_->isOpen()) {
                lost = true;
                return true;
            }
            conn_->flush();
            conn_->waitReady(sliceMs);
            std::vector<ipc::Message> got;
            const bool open = conn_->receive(got);
            for (auto& m : got) {
                if (m.seq == seq && (m.kind == kAck || m.kind == kRefuse || m.kind == kBusy)) {
                    answer = Answer{m.kind, fromAnsi(m.field(0))};
                }
            }
            if (!answer && !open) {
                lost = true;
            }
            return answer.has_value() || lost;
        });
    }
    if (!answer) {
        close();
        raise(err::kDdeNotSupported);
    }
    return *answer;
}

void Link::linkRequest() {
    const Answer a = transact(kRequest, {toAnsi(item_)}, err::kDdeTimeout);
    if (a.kind == kRefuse) {
        raise(err::kDdeNoAck);
    }
    if (a.kind == kBusy) {
        raise(err::kDdeDestinationBusy);
    }
    text_ = a.value;
}

void Link::linkPoke() {
    const Answer a = transact(kPoke, {toAnsi(item_), toAnsi(text_)}, err::kDdeTimeout);
    if (a.kind == kRefuse) {
        raise(err::kDdeNoAck);
    }
    if (a.kind == kBusy) {
        raise(err::kDdeDestinationBusy);
    }
}

void Link::linkExecute(const std::string& command) {
    const Answer a = transact(kExecute, {toAnsi(command)}, err::kDdeTimeout);
    if (a.kind == kRefuse) {
        raise(err::kDdeNoAck);
    }
    if (a.kind == kBusy) {
        raise(err::kDdeDestinationBusy);
    }
}

} // namespace dw::dde
