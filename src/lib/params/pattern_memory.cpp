/*
 * Writes the step masks as compact JSON text and reads them back through a strict event reader.
 * Parsing fills a local array, and the shared atomics are touched only once the whole text has
 * been accepted, so a rejected text leaves the current patterns and the change count as they were.
 */
#include "lib/params/pattern_memory.h"

#include "lib/base/strict_json.h"

namespace zumbak {

namespace {

// Accepts exactly [[12 integers],[12 integers]], each 0..65535, and nothing
// else; any other event stops the reading.
class PatternReader final : public RejectingSax {
 public:
  explicit PatternReader(PatternMemory::Masks& out) : out_(out) {}

  bool number_integer(number_integer_t v) override {
    // Only "-0" reaches here without failing: it is the integer zero.
    return v == 0 && take(0);
  }
  bool number_unsigned(number_unsigned_t v) override {
    return v <= 0xffffu && take(static_cast<uint16_t>(v));
  }
  bool start_array(std::size_t) override {
    if (depth_ == 0) {
      depth_ = 1;
      return true;
    }
    // The count check refuses a third inner array; a deeper one fails because depth_ is already 2.
    if (depth_ == 1 && patterns_ < 2) {
      depth_ = 2;
      rows_ = 0;
      return true;
    }
    return false;
  }
  bool end_array() override {
    if (depth_ == 2) {
      // A short row list is refused here, a long one in take.
      if (rows_ != PatternMemory::kRows) return false;
      ++patterns_;
      depth_ = 1;
      return true;
    }
    if (depth_ == 1 && patterns_ == 2) {
      depth_ = 0;
      done_ = true;
      return true;
    }
    return false;
  }
  bool done() const { return done_; }

 private:
  bool take(uint16_t v) {
    if (depth_ != 2 || rows_ >= PatternMemory::kRows) return false;
    // Pattern 1, row 3 lands at 1 * 12 + 3 = 15.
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

}  // namespace

PatternMemory::Masks PatternMemory::snapshot() const {
  Masks out{};
  // Each mask is loaded on its own, so a toggle or store running meanwhile can leave a mix of old
  // and new masks.
  for (std::size_t i = 0; i < kMasks; ++i) out[i] = mask(i);
  return out;
}

void PatternMemory::store(const Masks& masks) {
  for (std::size_t i = 0; i < kMasks; ++i) masks_[i].store(masks[i], std::memory_order_relaxed);
  // Must follow the mask stores: a reader whose acquire load sees this count also sees those
  // masks.
  changes_.fetch_add(1, std::memory_order_release);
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
  Masks masks{};
  PatternReader reader(masks);
  if (!run_strict_sax(text, reader) || !reader.done()) return std::nullopt;
  return masks;
}

bool PatternMemory::restore_text(std::string_view text) {
  const std::optional<Masks> masks = parse_text(text);
  if (!masks) return false;
  store(*masks);
  return true;
}

}  // namespace zumbak
