#pragma once
// Texts into and out of the fixed character arrays of the VST3 ABI. The
// plug-in's own texts (names, display texts) are ASCII, so widening to
// UTF-16 is one code unit per byte; a host's UTF-16 text narrows to ASCII
// with every other character turned into '?', which no text reader of the
// plug-in accepts as part of a number or a name.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "vst3/abi/base.h"

namespace zumbak::vst3 {

// Zero-filled and always zero-terminated; a text too long is cut.
template <typename Char, std::size_t N>
void copy_text(Char (&out)[N], std::string_view text) {
  static_assert(N > 0);
  std::fill_n(out, N, Char{0});
  const std::size_t n = std::min(text.size(), N - 1);
  for (std::size_t k = 0; k < n; ++k)
    out[k] = static_cast<Char>(static_cast<unsigned char>(text[k]));
}

// A zero-terminated UTF-16 text of at most `capacity` code units.
inline std::string narrow_text(const TChar* text, std::size_t capacity) {
  std::string out;
  for (std::size_t k = 0; k < capacity && text[k] != 0; ++k) {
    out.push_back(text[k] < 0x80 ? static_cast<char>(text[k]) : '?');
  }
  return out;
}

}  // namespace zumbak::vst3
