// Feeds arbitrary bytes to the help file reader and checks what it promises: no crash, every
// link leads to a topic of the file, every title and text is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dw/help/help_file.h"

namespace {

bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t len = b < 0x80             ? 1
                           : (b & 0xE0) == 0xC0 ? 2
                           : (b & 0xF0) == 0xE0 ? 3
                           : (b & 0xF8) == 0xF0 ? 4
                                                : 0;
        if (len == 0 || i + len > s.size()) {
            return false;
        }
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto file = dw::help::HelpFile::parse(input);
    for (const auto& topic : file.topics()) {
        if (topic.number < 1 || file.find(topic.number) != &topic || !validUtf8(topic.title) ||
            !validUtf8(topic.text)) {
            std::abort();
        }
        for (const auto& link : topic.links) {
            if (file.find(link.topic) == nullptr || !validUtf8(link.text)) {
                std::abort();
            }
        }
    }
    return 0;
}
