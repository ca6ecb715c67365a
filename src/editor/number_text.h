#pragma once
// Numbers as the panel's state document writes them.

#include <string>

namespace zumbak {

// The shortest decimal text that reads back as the same 32-bit float, never
// with an exponent: 1 -> "1", 0 -> "0", 0.5 -> "0.5", 1e-7 -> "0.0000001".
// Where texts of equal length read back alike (whole numbers above 2^24),
// the one nearest the value: 123456789 -> "123456792".
// Not-a-number and the infinities, which JSON cannot carry, are written "0".
void append_plain_number(std::string& out, float value);

}  // namespace zumbak
