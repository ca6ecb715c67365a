#include "editor/command_numbers.h"

#include <charconv>
#include <system_error>

namespace zumbak {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c =
        text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower[i]) return false;
  }
  return true;
}

// The decimal grammar's parts, found by one scan; false when the text does
// not follow it.
struct DecimalShape {
  bool negative = false;
  std::string_view unsigned_text;  // the text after the sign
  // Decimal exponent of the first non-zero digit (saturated), or no value
  // when every digit is zero.
  std::optional<int64_t> magnitude;
};

int64_t saturating_exponent(std::string_view digits, bool negative) {
  constexpr int64_t kCap = int64_t{1} << 40;
  int64_t e = 0;
  for (char c : digits) {
    e = e * 10 + (c - '0');
    if (e > kCap) e = kCap;
  }
  return negative ? -e : e;
}

bool scan_decimal(std::string_view text, DecimalShape& shape) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) shape.negative = text[i++] == '-';
  shape.unsigned_text = text.substr(i);
  std::size_t digits = 0;
  int64_t position = 0;  // exponent of the next digit, counted from the point
  std::optional<int64_t> first_nonzero;
  std::size_t integer_digits = 0;
  for (; i < text.size() && is_digit(text[i]); ++i, ++digits, ++integer_digits) {
    if (!first_nonzero && text[i] != '0') first_nonzero = integer_digits;
  }
  if (first_nonzero) first_nonzero = static_cast<int64_t>(integer_digits) - 1 - *first_nonzero;
  if (i < text.size() && text[i] == '.') {
    ++i;
    position = -1;
    for (; i < text.size() && is_digit(text[i]); ++i, ++digits, --position) {
      if (!first_nonzero && text[i] != '0') first_nonzero = position;
    }
  }
  if (digits == 0) return false;
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative_exponent = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative_exponent = text[i++] == '-';
    const std::size_t start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == start) return false;
    exponent = saturating_exponent(text.substr(start, i - start), negative_exponent);
  }
  if (i != text.size()) return false;
  if (first_nonzero) shape.magnitude = *first_nonzero + exponent;
  return true;
}

}  // namespace

std::optional<float> read_decimal(std::string_view text) {
  DecimalShape shape;
  const bool has_sign = !text.empty() && (text.front() == '+' || text.front() == '-');
  const std::string_view word = text.substr(has_sign ? 1 : 0);
  const bool negative = has_sign && text.front() == '-';
  if (equals_ignoring_case(word, "inf") || equals_ignoring_case(word, "infinity")) {
    return negative ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
  }
  if (equals_ignoring_case(word, "nan")) return std::numeric_limits<float>::quiet_NaN();
  if (!scan_decimal(text, shape)) return std::nullopt;

  float value = 0.0f;
  const char* first = shape.unsigned_text.data();
  const char* last = first + shape.unsigned_text.size();
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // Beyond the float range: the nearest float is an infinity or a zero.
    value = shape.magnitude.value_or(0) >= 0 ? std::numeric_limits<float>::infinity() : 0.0f;
  } else if (ec != std::errc() || end != last) {
    return std::nullopt;
  }
  return shape.negative ? -value : value;
}

std::optional<uint64_t> read_whole(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (!is_digit(c)) return std::nullopt;
  }
  uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace zumbak
