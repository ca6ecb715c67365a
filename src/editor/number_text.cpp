#include "editor/number_text.h"

#include <charconv>
#include <cmath>

namespace zumbak {

void append_plain_number(std::string& out, float value) {
  if (!std::isfinite(value)) {
    out += '0';
    return;
  }
  // Fixed notation of the largest float has 39 digits; the smallest
  // subnormal needs "0." and 149 more.
  char buf[192];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  (void)ec;  // the buffer holds every finite float
  out.append(buf, end);
}

}  // namespace zumbak
