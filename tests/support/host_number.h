#pragma once
// A parameter's host number (its VST3 and CLAP id) worked out from its text
// id independently of the plug-in:
// h = h * 31 + byte (mod 2^32), then bit 31 cleared.

#include <cstdint>
#include <string_view>

namespace zumbak::testing {

inline uint32_t host_number_of(std::string_view text_id) {
  uint32_t h = 0;
  for (unsigned char c : text_id) h = h * 31u + c;
  return h & 0x7fffffffu;
}

}  // namespace zumbak::testing
