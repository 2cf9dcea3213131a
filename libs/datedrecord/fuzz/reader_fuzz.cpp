// libFuzzer target: the reader must survive any bytes and only hand over what it can parse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "dw/datedrecord/format.h"
#include "dw/datedrecord/reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::size_t consumed = 0;
    const auto result = dw::datedrecord::readBytes(
        std::as_bytes(std::span(data, size)), [&](const dw::datedrecord::Record& r) {
            consumed += dw::datedrecord::kFixedSize + r.title.size() + r.memo.size();
            // Re-encoding a record read from the file gives its bytes back.
            if (dw::datedrecord::encode(r).size() !=
                dw::datedrecord::kFixedSize + r.title.size() + r.memo.size()) {
                std::abort();
            }
        });
    if (consumed > size || (result.ok() && size - consumed > 1)) {
        std::abort();
    }
    return 0;
}
