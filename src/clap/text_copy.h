#pragma once
// Copies a text into a fixed CLAP character array, zero-filled and always
// zero-terminated; a text too long for it is cut.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace zumbak {

template <std::size_t N>
void copy_text(char (&out)[N], std::string_view text) {
  static_assert(N > 0);
  std::memset(out, 0, N);
  std::memcpy(out, text.data(), std::min(text.size(), N - 1));
}

}  // namespace zumbak
