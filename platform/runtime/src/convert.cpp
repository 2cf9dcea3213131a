#include "dw/runtime/convert.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "dw/runtime/error.h"
#include "dw/runtime/text.h"

namespace dw {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t';
}

// Parses the whole text as a number or raises 13.
double parseNumber(std::string_view raw) {
    size_t b = 0;
    size_t e = raw.size();
    while (b < e && isSpace(raw[b])) {
        ++b;
    }
    while (e > b && isSpace(raw[e - 1])) {
        --e;
    }
    std::string text(raw.substr(b, e - b));
    if (text.empty()) {
        raise(err::kTypeMismatch);
    }
    if (text.size() > 2 && text[0] == '&' &&
        (text[1] == 'H' || text[1] == 'h' || text[1] == 'O' || text[1] == 'o')) {
        const int base = (text[1] == 'H' || text[1] == 'h') ? 16 : 8;
        errno = 0;
        char* end = nullptr;
        const unsigned long long v = std::strtoull(text.c_str() + 2, &end, base);
        if (*end != '\0' || text[2] == '-' || text[2] == '+') {
            raise(err::kTypeMismatch);
        }
        if (errno == ERANGE || v > 0xFFFFFFFFull) {
            raise(err::kOverflow);
        }
        // Hexadecimal literals are 16-bit when they fit in four digits, else 32-bit,
        // and wrap into the signed range as the original does.
        if (v <= 0xFFFF && text.size() - 2 <= 4) {
            return static_cast<double>(static_cast<int16_t>(static_cast<uint16_t>(v)));
        }
        return static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(v)));
    }
    for (char c : text) {
        const bool ok =
            (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!ok) {
            raise(err::kTypeMismatch);
        }
    }
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) {
        raise(err::kTypeMismatch);
    }
    if (errno == ERANGE && std::isinf(v)) {
        raise(err::kOverflow);
    }
    return v;
}

template <typename T> T toInteger(std::string_view text, double lo, double hi) {
    const double v = std::nearbyint(parseNumber(text)); // round half to even
    if (!(v >= lo && v <= hi)) {
        raise(err::kOverflow);
    }
    return static_cast<T>(v);
}

} // namespace

int16_t toInt16(std::string_view text) {
    return toInteger<int16_t>(text, -32768.0, 32767.0);
}

int32_t toInt32(std::string_view text) {
    return toInteger<int32_t>(text, -2147483648.0, 2147483647.0);
}

double toDouble(std::string_view text) {
    return parseNumber(text);
}

} // namespace dw
