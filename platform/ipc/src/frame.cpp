#include "dw/ipc/frame.h"

namespace dw::ipc {
namespace {

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

uint32_t getU32(std::string_view s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) {
        v |= static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
    }
    return v;
}

// Header of the payload: kind, sequence, field count.
constexpr size_t kPayloadHeader = 1 + 4 + 2;

} // namespace

const std::string& Message::field(size_t index) const {
    static const std::string empty;
    return index < fields.size() ? fields[index] : empty;
}

std::string encodeFrame(const Message& message) {
    if (message.fields.size() > kMaxFields) {
        throw FrameError("too many fields");
    }
    size_t size = kPayloadHeader;
    for (const auto& f : message.fields) {
        size += 4 + f.size();
        if (size > kMaxPayload) {
            throw FrameError("message too long");
        }
    }
    std::string out;
    out.reserve(4 + size);
    putU32(out, static_cast<uint32_t>(size));
    out.push_back(static_cast<char>(message.kind));
    putU32(out, message.seq);
    const auto count = static_cast<uint16_t>(message.fields.size());
    out.push_back(static_cast<char>(count & 0xFF));
    out.push_back(static_cast<char>(count >> 8));
    for (const auto& f : message.fields) {
        putU32(out, static_cast<uint32_t>(f.size()));
        out += f;
    }
    return out;
}

void FrameParser::feed(std::string_view bytes) {
    // Drop what was consumed before growing, so the buffer stays the size of one frame.
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 4096 && start_ > buffer_.size() / 2) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<Message> FrameParser::next() {
    if (broken_) {
        throw FrameError("stream is broken");
    }
    const std::string_view s(buffer_);
    const size_t avail = s.size() - start_;
    if (avail < 4) {
        return std::nullopt;
    }
    const uint32_t size = getU32(s, start_);
    if (size < kPayloadHeader || size > kMaxPayload) {
        broken_ = true;
        throw FrameError("bad frame length");
    }
    if (avail - 4 < size) {
        return std::nullopt;
    }
    const std::string_view payload = s.substr(start_ + 4, size);
    Message m;
    m.kind = static_cast<uint8_t>(payload[0]);
    m.seq = getU32(payload, 1);
    const auto count = static_cast<uint16_t>(static_cast<unsigned char>(payload[5]) |
                                             (static_cast<unsigned char>(payload[6]) << 8));
    if (count > kMaxFields) {
        broken_ = true;
        throw FrameError("too many fields");
    }
    size_t at = kPayloadHeader;
    m.fields.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        if (payload.size() - at < 4) {
            broken_ = true;
            throw FrameError("field length past the frame");
        }
        const uint32_t len = getU32(payload, at);
        at += 4;
        if (len > payload.size() - at) {
            broken_ = true;
            throw FrameError("field past the frame");
        }
        m.fields.emplace_back(payload.substr(at, len));
        at += len;
    }
    if (at != payload.size()) {
        broken_ = true;
        throw FrameError("bytes after the last field");
    }
    start_ += 4 + size;
    return m;
}

} // namespace dw::ipc
