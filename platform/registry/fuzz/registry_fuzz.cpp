// Any bytes as a registry file: parsing never crashes, and what it writes reads back the same.
#include "dw/registry/registry.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string once = dw::registry::Registry::parse(text).serialize();
    const std::string twice = dw::registry::Registry::parse(once).serialize();
    if (once != twice) {
        std::abort();
    }
    return 0;
}
