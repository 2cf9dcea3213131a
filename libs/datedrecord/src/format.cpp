#include "dw/datedrecord/format.h"

#include "dw/runtime/error.h"

namespace dw::datedrecord {
namespace {

void putInt16(std::string& out, int16_t value) {
    const auto u = static_cast<uint16_t>(value);
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
}

void putText(std::string& out, const std::string& text) {
    if (text.size() > kMaxTextLength) {
        raise(err::kOverflow);
    }
    putInt16(out, static_cast<int16_t>(text.size()));
    out += text;
}

} // namespace

std::string encode(const Record& record) {
    std::string out;
    out.reserve(kFixedSize + record.title.size() + record.memo.size());
    putText(out, record.title);
    putText(out, record.memo);
    putInt16(out, record.day);
    putInt16(out, record.month);
    putInt16(out, record.year);
    return out;
}

} // namespace dw::datedrecord
