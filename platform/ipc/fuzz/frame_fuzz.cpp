// Any bytes, fed in two pieces, to the frame parser: it never crashes, and every message it
// hands out encodes back to the bytes it came from.
#include "dw/ipc/frame.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t cut = size > 0 ? data[0] % (size + 1) : 0;
    dw::ipc::FrameParser parser;
    std::string consumed;
    try {
        parser.feed(bytes.substr(0, cut));
        while (auto m = parser.next()) {
            consumed += dw::ipc::encodeFrame(*m);
        }
        parser.feed(bytes.substr(cut));
        while (auto m = parser.next()) {
            consumed += dw::ipc::encodeFrame(*m);
        }
    } catch (const dw::ipc::FrameError&) {
        return 0;
    }
    if (bytes.substr(0, consumed.size()) != consumed ||
        consumed.size() + parser.pending() != size) {
        std::abort();
    }
    return 0;
}
