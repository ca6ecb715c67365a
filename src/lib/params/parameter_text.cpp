/*
 * Turns normalised values into display text and typed text back into normalised values, branching
 * on the parameter's kind. Outgoing values go through float_grid_step or plain_from_normalised
 * first, so the text shows the step that would be stored rather than the raw input. Incoming text
 * is trimmed once, then read as a number or looked up among the fixed names. Tempo has its own
 * pair of helpers, because its text is in beats per minute while its value is a logarithmic
 * position.
 */
#include "lib/params/parameter_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

#include "lib/params/parameter_values.h"

namespace zumbak {

namespace {

constexpr std::string_view kBpmSuffix = "BPM";

bool is_white_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Works on the whole grid step, so no floating-point formatting can disturb the digits: 800 gives
// "0.800", 5 gives "0.005" and 1000 gives "1.000".
std::string three_decimals(int64_t grid_step) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%03lld", static_cast<long long>(grid_step / 1000),
                static_cast<long long>(grid_step % 1000));
  return buf;
}

std::string tempo_text(double normalised) {
  // Snaps before converting, as storing would. The default position snaps to 0.602, which is about
  // 119.98 BPM, and the rounding below brings that back to 120.
  const double x = static_cast<double>(float_grid_step(normalised)) * kFloatStep;
  const float bpm = std::round(tempo_bpm(x));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d BPM", static_cast<int>(bpm));
  return buf;
}

std::optional<double> tempo_from_text(std::string_view text) {
  // Strips the suffix as often as it is repeated without a gap, in capitals only. "120 BPM" leaves
  // "120 ", hence the second trim before the number is read.
  while (text.size() >= kBpmSuffix.size() &&
         text.substr(text.size() - kBpmSuffix.size()) == kBpmSuffix) {
    text.remove_suffix(kBpmSuffix.size());
  }
  const std::optional<float> bpm = read_decimal_float(trim_white_space(text));
  if (!bpm) return std::nullopt;
  if (!(*bpm > 0.0f)) return 0.0;  // zero and negative tempi give the bottom end
  // Inverse of tempo_bpm: 300 gives log10(10) = 1, while 15 gives a negative position that is
  // clamped to 0. An infinite reading ends at 1.
  return clamp_unit(static_cast<double>(std::log10(*bpm / 30.0f)));
}

template <std::size_t N>
std::optional<double> index_of(const std::array<std::string_view, N>& names,
                               std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    // Spreads the indices evenly over 0..1, so that plain_from_normalised finds the same index
    // again: "AB" is 1 / 2 = 0.5, and 0.5 * 2 is 1. N must be at least 2, or this divides by zero.
    if (names[i] == text) return static_cast<double>(i) / static_cast<double>(N - 1);
  }
  return std::nullopt;
}

bool is_tempo(const ParamInfo& p) {
  return p.id == "tempo";
}

// For a well-formed decimal number (no sign) that a float cannot hold:
// whether its magnitude is at least 1, so that it overflows rather than
// underflows. Decided from the text, since the number may be beyond a double
// too ("1e309", or four hundred digits).
bool at_least_one(std::string_view text) {
  const std::size_t e = text.find_first_of("eE");
  const std::string_view mantissa = text.substr(0, e);
  // Without a point, the mantissa counts as having one at its end.
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  // The first non-zero digit fixes the size: "123.4" has lead 0 and point 3, so power 2; "0.05"
  // has lead 3 and point 1, so power -2.
  const std::size_t lead = mantissa.find_first_of("123456789");
  if (lead == std::string_view::npos) return false;  // zero
  // Power of ten of the leading digit, then of the whole number.
  int64_t power =
      lead < point ? static_cast<int64_t>(point - lead) - 1 : -static_cast<int64_t>(lead - point);
  if (e != std::string_view::npos) {
    std::string_view digits = text.substr(e + 1);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
      digits.remove_prefix(1);
    int64_t exponent = 0;
    // The cap keeps a very long exponent from overflowing the 64-bit integer.
    for (const char c : digits)
      exponent = std::min<int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
    power += negative ? -exponent : exponent;
  }
  return power >= 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty() && is_white_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_white_space(text.back())) text.remove_suffix(1);
  return text;
}

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

std::optional<float> read_decimal_float(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // std::from_chars takes a minus but no plus, so the plus is removed by hand; without this
    // check "+-1" would pass.
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  if (text.empty()) return std::nullopt;
  const char* first = text.data();
  const char* last = first + text.size();
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(first, last, value);
  // Rejects trailing characters, and also text with no number at all, where end stays at first. An
  // out-of-range number still moves end past its digits, so at_least_one only sees well-formed
  // text.
  if (end != last) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a float: infinity or zero, with its sign.
    const bool negative = text.front() == '-';
    const float magnitude = at_least_one(negative ? text.substr(1) : text) ? HUGE_VALF : 0.0f;
    return negative ? -magnitude : magnitude;
  }
  // std::from_chars accepts "inf" and "nan" as well, which the finite check turns away.
  if (ec != std::errc{} || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string param_value_text(const ParamInfo& p, double normalised) {
  switch (p.kind) {
    case ParamKind::Float:
      return is_tempo(p) ? tempo_text(normalised) : three_decimals(float_grid_step(normalised));
    case ParamKind::Integer:
      // The plain value is already rounded and held within 0..step_count, which is what makes it
      // usable as an index without another check.
      return std::string(kRowCodes[static_cast<std::size_t>(plain_from_normalised(p, normalised))]);
    case ParamKind::Enumeration:
      return std::string(
          kVariationNames[static_cast<std::size_t>(plain_from_normalised(p, normalised))]);
    case ParamKind::Switch:
      return plain_from_normalised(p, normalised) > 0.5 ? "On" : "Off";
  }
  return {};
}

std::optional<double> param_text_to_normalised(const ParamInfo& p, std::string_view text) {
  text = trim_white_space(text);
  switch (p.kind) {
    case ParamKind::Float: {
      if (is_tempo(p)) return tempo_from_text(text);
      const std::optional<float> v = read_decimal_float(text);
      if (!v) return std::nullopt;
      return clamp_unit(static_cast<double>(*v));
    }
    case ParamKind::Integer:
      return index_of(kRowCodes, text);
    case ParamKind::Enumeration:
      return index_of(kVariationNames, text);
    case ParamKind::Switch:
      return equals_ignoring_case(text, "on") || equals_ignoring_case(text, "true") ? 1.0 : 0.0;
  }
  return std::nullopt;
}

}  // namespace zumbak
