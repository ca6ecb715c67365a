/*
 * Saves the step masks as nested JSON arrays and restores them through a SAX reader that checks
 * the shape while it parses. The reader tracks its nesting depth, the finished patterns and the
 * rows of the current one, and a false from any handler ends the parse. Masks reach the atomics
 * only after a complete, valid read.
 */
#include "lib/pattern_memory.h"

#include <nlohmann/json.hpp>

namespace zumbak {

namespace {

// Accepts exactly [[12 integers],[12 integers]], each 0..65535, and nothing
// else; any other event stops the reading.
class PatternReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit PatternReader(PatternMemory::Masks& out) : out_(out) {}

  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t v) override {
    // Only "-0" reaches here without failing: it is the integer zero.
    return v == 0 && take(0);
  }
  // The parser reports integers without a minus sign here. The limit is tested before the cast,
  // since 65536 would otherwise wrap to 0.
  bool number_unsigned(number_unsigned_t v) override {
    return v <= 0xffffu && take(static_cast<uint16_t>(v));
  }
  // Refuses a mask written as "1.0" or "1e3", even though its value is whole.
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool string(string_t&) override { return false; }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return false; }
  bool key(string_t&) override { return false; }
  bool end_object() override { return false; }
  bool start_array(std::size_t) override {
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    if (depth_ == 1 && patterns_ < 2) {
      depth_ = 2;
      rows_ = 0;
      return true;
    }
    return false;
  }
  bool end_array() override {
    if (depth_ == 2) {
      // An inner array closes only with exactly 12 masks, so a missing row cannot pass as zero.
      if (rows_ != PatternMemory::kRows) return false;
      ++patterns_;
      depth_ = 1;
      return true;
    }
    // Closing the outer array early, as in "[]" or with one pattern, is refused.
    if (depth_ == 1 && patterns_ == 2) {
      depth_ = 0;
      done_ = true;
      return true;
    }
    return false;
  }
  // Returning false makes a syntax error end as a failed parse.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  bool done() const { return done_; }

 private:
  bool take(uint16_t v) {
    // Also refuses numbers outside an inner array, such as a bare "5" or "[5]".
    if (depth_ != 2 || rows_ >= PatternMemory::kRows) return false;
    out_[patterns_ * PatternMemory::kRows + rows_] = v;
    ++rows_;
    return true;
  }

  PatternMemory::Masks& out_;
  int depth_ = 0;
  std::size_t patterns_ = 0;
  std::size_t rows_ = 0;
  bool done_ = false;
};

bool starts_with_byte_order_mark(std::string_view text) {
  return text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF";
}

}  // namespace

PatternMemory::Masks PatternMemory::snapshot() const {
  Masks out{};
  for (std::size_t i = 0; i < kMasks; ++i) out[i] = mask(i);
  return out;
}

void PatternMemory::store(const Masks& masks) {
  // Relaxed stores give no order between masks, so a concurrent reader may see some new and some
  // old.
  for (std::size_t i = 0; i < kMasks; ++i) masks_[i].store(masks[i], std::memory_order_relaxed);
}

std::string PatternMemory::save_text() const {
  std::string out = "[";
  for (std::size_t p = 0; p < 2; ++p) {
    if (p > 0) out += ',';
    out += '[';
    for (std::size_t r = 0; r < kRows; ++r) {
      if (r > 0) out += ',';
      out += std::to_string(mask(p * kRows + r));
    }
    out += ']';
  }
  out += ']';
  return out;
}

std::optional<PatternMemory::Masks> PatternMemory::parse_text(std::string_view text) {
  // The JSON library would skip a byte order mark; a pattern text has none.
  if (starts_with_byte_order_mark(text)) return std::nullopt;
  Masks masks{};
  PatternReader reader(masks);
  try {
    // The final true asks for strict parsing: anything but white space after the closing bracket
    // fails.
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &reader,
                                              nlohmann::json::input_format_t::json, true);
    if (!ok || !reader.done()) return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
  return masks;
}

bool PatternMemory::restore_text(std::string_view text) {
  // Parsed in full before store runs, so a bad text changes no mask.
  const std::optional<Masks> masks = parse_text(text);
  if (!masks) return false;
  store(*masks);
  return true;
}

}  // namespace zumbak
