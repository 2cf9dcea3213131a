#pragma once
// Conversions of settings text to numbers with the original run-time's rules:
// blanks around the number are allowed, "&H" and "&O" prefixes are hexadecimal and
// octal, fractions round half to even; text that is no number raises 13, a number
// outside the type's range raises 6.

#include <cstdint>
#include <string_view>

namespace dw {

int16_t toInt16(std::string_view text); // CInt
int32_t toInt32(std::string_view text); // CLng
double toDouble(std::string_view text); // CDbl

} // namespace dw
