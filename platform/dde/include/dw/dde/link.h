#pragma once
// The client end of a DDE conversation, shaped like the link of a control: a topic
// "service|topic", a mode that opens and closes the conversation, an item and a text value.
//
// Failures raise RuntimeError with the numbers of the original DDE layer:
//   282 no server answered the opening (not running, topic refused, no answer in time)
//   285 the server refused the operation
//   286 the server did not answer within the link's time-out
//   287 the user pressed Escape while the link waited
//   288 the server is busy
//   293 the link has no open conversation (never opened, or the server went away)
// Every wait keeps window messages running through the link's event pump.

#include <cstdint>
#include <optional>
#include <string>

#include "dw/ipc/socket.h"
#include "dw/ipc/wait.h"

namespace dw::dde {

enum class LinkMode { None = 0, Manual = 2 };

class Link {
public:
    /// The time-out of one transaction when nobody sets one.
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit Link(ipc::EventPump& pump) : pump_(pump) {}
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;
    ~Link();

    const std::string& linkTopic() const { return topic_; }
    /// Sets "service|topic"; an open conversation ends first.
    void setLinkTopic(std::string topic);
    LinkMode linkMode() const { return mode_; }
    /// Manual opens a conversation on the topic (282 / 287 on failure, the mode stays None);
    /// None ends it. Setting Manual on an open link re-opens it.
    void setLinkMode(LinkMode mode);
    const std::string& linkItem() const { return item_; }
    void setLinkItem(std::string item) { item_ = std::move(item); }
    /// The value: what a request received, what a poke sends.
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    int linkTimeoutMs() const { return timeoutMs_; }
    /// Milliseconds one transaction waits; below 0 waits for ever.
    void setLinkTimeoutMs(int ms) { timeoutMs_ = ms; }

    /// Asks the server for the item's value and puts it in text().
    void linkRequest();
    /// Sends text() as the item's value.
    void linkPoke();
    /// Sends a command for the server to carry out.
    void linkExecute(const std::string& command);

private:
    struct Answer {
        uint8_t kind;
        std::string value;
    };
    Answer transact(uint8_t kind, std::vector<std::string> fields, int32_t timeoutError);
    void close();

    ipc::EventPump& pump_;
    std::string topic_;
    LinkMode mode_ = LinkMode::None;
    std::string item_;
    std::string text_;
    int timeoutMs_ = kDefaultTimeoutMs;
    std::optional<ipc::Connection> conn_;
    uint32_t seq_ = 0;
};

} // namespace dw::dde
