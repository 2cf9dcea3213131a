#include "dw/ipc/frame.h"

#include <gtest/gtest.h>

#include <string>

namespace dw::ipc {
namespace {

std::string u32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    return s;
}

TEST(Frame, RoundTripsByteByByteAndBackToBack) {
    const Message a{3, 7, {"ACTWIN2|DATABASE", "", std::string("a\0b\xFF", 4)}};
    const Message b{200, 0xFFFFFFFF, {}};
    const std::string bytes = encodeFrame(a) + encodeFrame(b);

    FrameParser p;
    std::vector<Message> got;
    for (const char c : bytes) {
        p.feed(std::string_view(&c, 1));
        while (auto m = p.next()) {
            got.push_back(*m);
        }
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], a);
    EXPECT_EQ(got[1], b);
    EXPECT_EQ(p.pending(), 0u);
    EXPECT_EQ(got[0].field(5), "");
}

TEST(Frame, MalformedInputIsRefusedAndStaysRefused) {
    const std::string header = std::string("\x01", 1) + u32(9) + std::string("\x01\x00", 2);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"length below header", u32(3) + std::string(3, '\0')},
        {"length above limit", u32(kMaxPayload + 1)},
        {"field past frame", u32(7 + 4) + header + u32(100)},
        {"field length cut", u32(7 + 2) + header + std::string(2, '\0')},
        {"bytes after fields", u32(7 + 4 + 1) + header + u32(0) + "x"},
        {"too many fields", u32(7) + std::string("\x01", 1) + u32(0) + std::string("\xFF\xFF", 2)},
    };
    for (const auto& c : cases) {
        FrameParser p;
        p.feed(c.bytes + std::string(64, '\0'));
        EXPECT_THROW(p.next(), FrameError) << c.name;
        EXPECT_THROW(p.next(), FrameError) << c.name;
    }
}

TEST(Frame, EncoderRefusesWhatTheParserWouldRefuse) {
    EXPECT_THROW(encodeFrame({1, 0, std::vector<std::string>(kMaxFields + 1)}), FrameError);
    EXPECT_THROW(encodeFrame({1, 0, {std::string(kMaxPayload, 'x')}}), FrameError);
}

} // namespace
} // namespace dw::ipc
