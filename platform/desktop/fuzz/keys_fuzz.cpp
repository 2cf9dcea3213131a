// Any text as a key string (a window host parses what its peers send): parsing never crashes,
// and the text of every stroke parses back to that stroke.
#include "dw/desktop/keys.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dw/runtime/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        for (const auto& k : dw::desktop::parseKeys(text)) {
            const auto again = dw::desktop::parseKeys(dw::desktop::keyText(k));
            if (again.size() != 1 || again[0] != k) {
                std::abort();
            }
        }
    } catch (const dw::RuntimeError& e) {
        if (e.number() != 5) {
            std::abort();
        }
    }
    return 0;
}
