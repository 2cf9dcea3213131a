#pragma once
// Framing of the messages that our programs exchange over local sockets.
//
// A frame is a 32-bit little-endian payload length (at most kMaxPayload) followed by the
// payload: one byte of message kind, a 32-bit little-endian sequence number, a 16-bit
// little-endian field count (at most kMaxFields) and the fields, each a 32-bit little-endian
// length and that many bytes. Fields are opaque bytes (texts in Windows-1252 where a peer
// expects ANSI).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace dw::ipc {

inline constexpr uint32_t kMaxPayload = 1u << 20;
inline constexpr uint16_t kMaxFields = 64;

struct Message {
    uint8_t kind = 0;
    uint32_t seq = 0;
    std::vector<std::string> fields;

    /// The field at index, or "" when the message has fewer fields.
    const std::string& field(size_t index) const;
    bool operator==(const Message&) const = default;
};

/// Thrown by the parser for bytes that are not a frame; the connection is then useless.
class FrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The frame of a message; throws FrameError when it does not fit the limits.
std::string encodeFrame(const Message& message);

/// Collects bytes as they arrive and hands out whole messages.
class FrameParser {
public:
    void feed(std::string_view bytes);
    /// The next whole message, or nothing until more bytes arrive; throws FrameError on
    /// malformed input (and keeps throwing afterwards).
    std::optional<Message> next();
    /// Bytes received but not yet part of a whole message.
    size_t pending() const { return buffer_.size() - start_; }

private:
    std::string buffer_;
    size_t start_ = 0;
    bool broken_ = false;
};

} // namespace dw::ipc
