#pragma once
// Everything a parameter set holds, bit for bit: to show that an input that
// fails to load changed nothing.

#include <array>
#include <bit>
#include <cstdint>
#include <ostream>

#include "lib/params/parameter_set.h"

namespace zumbak::testing {

struct SetFingerprint {
  std::array<uint64_t, kParamCount> plain_bits{};
  PatternMemory::Masks masks{};
  uint32_t width = 0;

  bool operator==(const SetFingerprint&) const = default;
};

inline SetFingerprint fingerprint(const ParameterSet& set) {
  SetFingerprint f;
  for (std::size_t i = 0; i < kParamCount; ++i)
    f.plain_bits[i] = std::bit_cast<uint64_t>(set.plain(i));
  f.masks = set.pattern().snapshot();
  f.width = set.editor_width().load();
  return f;
}

// Readable failure messages in tests.
inline void PrintTo(const SetFingerprint& f, std::ostream* os) {
  *os << "{plain:";
  for (const uint64_t bits : f.plain_bits) *os << ' ' << std::bit_cast<double>(bits);
  *os << "; masks:";
  for (const uint16_t m : f.masks) *os << ' ' << m;
  *os << "; width: " << f.width << '}';
}

}  // namespace zumbak::testing
