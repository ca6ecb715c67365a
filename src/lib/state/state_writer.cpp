// Builds the state record from the parameter set and writes it as the
// compact document text.

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "lib/base/identity.h"
#include "lib/params/parameter_set.h"
#include "lib/state/state_record.h"

namespace zumbak {

namespace {

// Float-to-integer conversion that saturates, with not-a-number giving 0.
int32_t saturate_i32(double v) {
  // Not-a-number is the one value unequal to itself. It has to be caught first, because it fails
  // both range tests below and casting it to an integer is undefined.
  if (!(v == v)) return 0;
  if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  // Both int32 limits are exact as doubles, so only values strictly between them get here and the
  // cast is defined. It drops the fraction.
  return static_cast<int32_t>(v);
}

StateValue value_of(const ParamInfo& p, double plain) {
  switch (p.kind) {
    case ParamKind::Float:
      return F32Value{static_cast<float>(plain)};
    case ParamKind::Integer:
    case ParamKind::Enumeration:
      // Rounds before converting, because the cast alone would turn 2.6 into 2 instead of 3.
      // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
      return saturate_i32(std::round(plain));
    case ParamKind::Switch:
      return plain > 0.5;
  }
  return false;
}

// Appends text as a quoted JSON string. Bytes from 0x80 up pass through unchanged, so UTF-8 text
// keeps its encoding.
void append_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    // Where char is signed, a byte such as 0xC3 is negative and would pass the test below as a
    // control character; the unsigned copy prevents that.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// The shortest decimal text that reads back as the same float, always with a
// fraction or an exponent ("1.0", "0.8", "1e-7"); null when not finite.
void append_f32(std::string& out, float v) {
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;  // 64 bytes always hold a float's shortest text
  // to_chars writes no terminating zero, so the length has to come from the end pointer.
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));
  const std::size_t e = text.find('e');
  if (e == std::string_view::npos) {
    out += text;
    if (text.find('.') == std::string_view::npos) out += ".0";
    return;
  }
  // Exponent without '+' or leading zeros: 1e+20 -> 1e20, 1e-07 -> 1e-7.
  out += text.substr(0, e + 1);
  std::string_view exponent = text.substr(e + 1);
  // The sign comes off first so that the padding zeros stand at the front, where the loop can
  // strip them. The loop leaves at least one digit.
  if (exponent.front() == '+') {
    exponent.remove_prefix(1);
  } else if (exponent.front() == '-') {
    out += '-';
    exponent.remove_prefix(1);
  }
  while (exponent.size() > 1 && exponent.front() == '0') exponent.remove_prefix(1);
  out += exponent;
}

// Wraps the value in an object whose single key names its kind: the int32_t 5 becomes {"i32":5}.
// The last branch takes whatever is left as a string, so a new alternative in StateValue needs a
// branch of its own or std::get throws.
void append_value(std::string& out, const StateValue& value) {
  if (const auto* f = std::get_if<F32Value>(&value)) {
    out += "{\"f32\":";
    append_f32(out, f->value);
  } else if (const auto* i = std::get_if<int32_t>(&value)) {
    out += "{\"i32\":";
    out += std::to_string(*i);
  } else if (const auto* b = std::get_if<bool>(&value)) {
    out += "{\"bool\":";
    out += *b ? "true" : "false";
  } else {
    out += "{\"string\":";
    append_string(out, std::get<std::string>(value));
  }
  out += '}';
}

}  // namespace

StateRecord build_state_record(const ParameterSet& params) {
  StateRecord record;
  record.version = std::string(identity::kVersion);
  record.params.reserve(kParamCount);
  for (const std::size_t i : kIdOrder) {
    record.params.emplace_back(std::string(kParams[i].id), value_of(kParams[i], params.plain(i)));
  }
  // Fields in byte order of their keys: "editor-width", "pattern", "preset".
  record.fields.emplace_back(std::string(kWidthField),
                             std::to_string(params.editor_width().load(std::memory_order_relaxed)));
  record.fields.emplace_back(std::string(kPatternField), params.pattern().save_text());
  // Absent unless a preset was loaded, so that every other document stays
  // as it always was.
  if (!params.loaded_preset().empty()) {
    record.fields.emplace_back(std::string(kPresetField), params.loaded_preset());
  }
  return record;
}

// Emits entries in the order the record holds them and does not sort, so the key order is up to
// whoever fills the record. With no parameters and no fields, both objects are written as {}.
std::string write_state_record(const StateRecord& record) {
  std::string out;
  out.reserve(2048);
  out += "{\"version\":";
  append_string(out, record.version);
  out += ",\"params\":{";
  bool first = true;
  for (const auto& [id, value] : record.params) {
    if (!first) out += ',';
    first = false;
    append_string(out, id);
    out += ':';
    append_value(out, value);
  }
  out += "},\"fields\":{";
  // Starts the comma rule afresh, or the first field would follow the opening brace with a comma.
  first = true;
  for (const auto& [key, text] : record.fields) {
    if (!first) out += ',';
    first = false;
    append_string(out, key);
    out += ':';
    append_string(out, text);
  }
  out += "}}";
  return out;
}

}  // namespace zumbak
