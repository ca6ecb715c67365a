#pragma once
// The two kinds of number in the panel's commands, read strictly (no
// surrounding whitespace, nothing after the number):
// - a decimal number: an optional sign, digits with an optional point and a
//   digit on at least one side of it, an optional exponent ("e" or "E", an
//   optional sign, digits); or "inf", "infinity" or "nan" in any letter case
//   with an optional sign. Read to the nearest 32-bit float, so a magnitude
//   too large for a float reads as an infinity and one too small as zero.
// - a whole number: decimal digits with an optional leading "+", no "-",
//   that fit in 64 unsigned bits.

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace zumbak {

std::optional<float> read_decimal(std::string_view text);
std::optional<uint64_t> read_whole(std::string_view text);

// A decimal number used as an index or a width: truncated toward zero;
// negative values and not-a-number give 0, values above T's largest give it.
template <typename T>
T truncate_to(float value) {
  static_assert(std::numeric_limits<T>::is_integer && !std::numeric_limits<T>::is_signed);
  if (!(value > 0.0f)) return 0;
  // T's largest value as a float is itself (16 bits) or rounds up to the
  // next power of two (32 and 64 bits); every float below it fits in T.
  constexpr T kMax = std::numeric_limits<T>::max();
  if (value >= static_cast<float>(kMax)) return kMax;
  return static_cast<T>(value);
}

}  // namespace zumbak
