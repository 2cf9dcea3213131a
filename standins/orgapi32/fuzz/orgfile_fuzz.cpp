// libFuzzer target: the Organizer stand-in's file parser takes any bytes, and what it accepts
// comes back unchanged through a write and a second read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "orgfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace dw::orgapi32;
    OrgFile file;
    try {
        file = parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const FileError& e) {
        if (e.code() != code::kBadFormat) {
            std::abort();
        }
        return 0;
    }
    if (!(parse(serialize(file)) == file)) {
        std::abort();
    }
    return 0;
}
