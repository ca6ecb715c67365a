#include "editor/command_numbers.h"

#include <charconv>
#include <system_error>

#include "lib/params/parameter_text.h"

namespace zumbak {

std::optional<float> read_decimal(std::string_view text) {
  // The words first, which the plain decimal reader refuses.
  const bool has_sign = !text.empty() && (text.front() == '+' || text.front() == '-');
  const std::string_view word = text.substr(has_sign ? 1 : 0);
  if (equals_ignoring_case(word, "inf") || equals_ignoring_case(word, "infinity")) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    return has_sign && text.front() == '-' ? -kInf : kInf;
  }
  if (equals_ignoring_case(word, "nan")) return std::numeric_limits<float>::quiet_NaN();
  return read_decimal_float(text);
}

std::optional<uint64_t> read_whole(std::string_view text) {
  // from_chars into an unsigned type takes digits only: no sign, no space.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace zumbak
