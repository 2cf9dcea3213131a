// Any bytes as a profile file: reading and writing never crash, and a written value reads back.
#include "dw/profile/profile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)dw::profile::lookupValue(text, "Support", "High");
    (void)dw::profile::lookupValue(text, "", "");
    std::string out;
    if (dw::profile::storeValue(text, "Settings", "Regions", "524287", out) &&
        dw::profile::lookupValue(out, "settings", "REGIONS") != "524287") {
        std::abort();
    }
    return 0;
}
