// The strict reader of the saved-state document. The text is read event by
// event (so that a member given twice, and an integer written with a fraction,
// are seen) into a state record; nothing touches the parameter set here.
//
// Accepted: an object with "version" (optional string), "params" and
// "fields" (both required objects) in any order, other members skipped with
// their values; or an array of exactly those three values in that order.
// Each parameter value is an object with exactly one member "f32" (number or
// null), "i32" (integer in range), "bool" or "string". Each field is a string.
// The record keeps only the members that the parameter set can apply (known
// parameter ids, the persisted fields): the rest are read and checked, then
// dropped, so that a document of millions of unknown members costs a few
// times its size in memory.
// No text (name or value) may hold U+0000, which our writer never produces
// and the fields' own readers would take for the end of the text. Containers
// nest at most kMaxNesting deep: a real document has three levels, and the
// limit keeps a document of nested brackets from costing memory in
// proportion to its depth.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "lib/base/strict_json.h"
#include "lib/params/parameter_table.h"
#include "lib/state/state_record.h"

namespace zumbak {

namespace {

constexpr std::size_t kMaxNesting = 256;

bool has_nul(const std::string& text) {
  return text.find('\0') != std::string::npos;
}

// Reads a float the way it was written: the number's own text, correctly
// rounded to 32 bits (overflow to infinity, underflow to zero).
float f32_from_text(double wide, const std::string& text) {
  float v = 0.0f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc{} && end == text.data() + text.size()) return v;
  return static_cast<float>(wide);
}

class StateReader final : public RejectingSax {
 public:
  explicit StateReader(StateRecord& out) : out_(out) {}

  bool null() override {
    if (slot() == Slot::F32) return take(F32Value{std::numeric_limits<float>::quiet_NaN()});
    return scalar_elsewhere();
  }
  bool boolean(bool v) override {
    if (slot() == Slot::Bool) return take(v);
    return scalar_elsewhere();
  }
  bool number_integer(number_integer_t v) override {
    switch (slot()) {
      case Slot::F32:
        return take(F32Value{static_cast<float>(v)});
      case Slot::I32:
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
          return false;
        }
        return take(static_cast<int32_t>(v));
      default:
        return scalar_elsewhere();
    }
  }
  bool number_unsigned(number_unsigned_t v) override {
    switch (slot()) {
      case Slot::F32:
        return take(F32Value{static_cast<float>(v)});
      case Slot::I32:
        if (v > static_cast<number_unsigned_t>(std::numeric_limits<int32_t>::max())) return false;
        return take(static_cast<int32_t>(v));
      default:
        return scalar_elsewhere();
    }
  }
  bool number_float(number_float_t v, const string_t& text) override {
    if (slot() == Slot::F32) return take(F32Value{f32_from_text(v, text)});
    return scalar_elsewhere();
  }
  bool string(string_t& v) override {
    if (has_nul(v)) return false;
    switch (slot()) {
      case Slot::Version:
        out_.version = std::move(v);
        return value_done();
      case Slot::String:
        return take(std::move(v));
      case Slot::FieldText:
        if (keep_) out_.fields.emplace_back(std::move(current_key_), std::move(v));
        return value_done();
      default:
        return scalar_elsewhere();
    }
  }
  bool start_object(std::size_t) override {
    switch (slot()) {
      case Slot::Root:
        return push(Frame::RootObject);
      case Slot::Params:
        return push(Frame::Params);
      case Slot::Fields:
        return push(Frame::Fields);
      case Slot::ParamValue:
        return push(Frame::ParamValue);
      case Slot::Ignored:
        return push(Frame::Ignored);
      default:
        return false;
    }
  }
  bool start_array(std::size_t) override {
    switch (slot()) {
      case Slot::Root:
        return push(Frame::RootArray);
      case Slot::Ignored:
        return push(Frame::Ignored);
      default:
        return false;
    }
  }
  bool end_object() override { return end_container(); }
  bool end_array() override { return end_container(); }

  bool key(string_t& k) override {
    if (has_nul(k)) return false;
    Level& top = stack_.back();
    switch (top.frame) {
      case Frame::RootObject:
        if (k == "version") return member(kHasVersion, Slot::Version);
        if (k == "params") return member(kHasParams, Slot::Params);
        if (k == "fields") return member(kHasFields, Slot::Fields);
        pending_ = Slot::Ignored;
        return true;
      case Frame::Params:
      case Frame::Fields:
        if (top.frame == Frame::Params) {
          keep_ = find_param(k).has_value();
          param_keys_.push_back(k);
        } else {
          keep_ = k == kWidthField || k == kPatternField || k == kPresetField;
          field_keys_.push_back(k);
        }
        current_key_ = std::move(k);
        pending_ = top.frame == Frame::Params ? Slot::ParamValue : Slot::FieldText;
        return true;
      case Frame::ParamValue:
        if (top.count != 0) return false;  // exactly one member
        if (k == "f32")
          pending_ = Slot::F32;
        else if (k == "i32")
          pending_ = Slot::I32;
        else if (k == "bool")
          pending_ = Slot::Bool;
        else if (k == "string")
          pending_ = Slot::String;
        else
          return false;
        return true;
      case Frame::Ignored:
        return true;
      case Frame::RootArray:
        return false;
    }
    return false;
  }

  bool complete() const { return complete_; }

  // Whether "params" or "fields" named a member twice.
  bool repeats_a_key() {
    for (std::vector<std::string>* keys : {&param_keys_, &field_keys_}) {
      std::sort(keys->begin(), keys->end());
      if (std::adjacent_find(keys->begin(), keys->end()) != keys->end()) return true;
    }
    return false;
  }

 private:
  enum class Frame : uint8_t { RootObject, RootArray, Params, ParamValue, Fields, Ignored };
  enum class Slot : uint8_t {
    Root,
    Version,
    Params,
    Fields,
    ParamValue,
    F32,
    I32,
    Bool,
    String,
    FieldText,
    Ignored,
    None
  };
  struct Level {
    Frame frame;
    std::size_t count = 0;  // values seen in this container
  };
  static constexpr unsigned kHasVersion = 1, kHasParams = 2, kHasFields = 4;

  // What the next value is for.
  Slot slot() const {
    if (stack_.empty()) return complete_ ? Slot::None : Slot::Root;
    const Level& top = stack_.back();
    switch (top.frame) {
      case Frame::RootArray:
        switch (top.count) {
          case 0:
            return Slot::Version;
          case 1:
            return Slot::Params;
          case 2:
            return Slot::Fields;
          default:
            return Slot::None;
        }
      case Frame::Ignored:
        return Slot::Ignored;
      default:
        return pending_;
    }
  }

  bool member(unsigned flag, Slot next) {
    if (members_ & flag) return false;  // a member given twice
    members_ |= flag;
    pending_ = next;
    return true;
  }

  bool push(Frame frame) {
    if (stack_.size() >= kMaxNesting) return false;
    stack_.push_back(Level{frame});
    pending_ = Slot::None;
    return true;
  }

  bool take(StateValue value) {
    if (keep_) out_.params.emplace_back(std::move(current_key_), std::move(value));
    return value_done();
  }

  // A scalar where no scalar is wanted fails, except inside a skipped value.
  bool scalar_elsewhere() { return slot() == Slot::Ignored && value_done(); }

  bool value_done() {
    pending_ = Slot::None;
    if (!stack_.empty()) ++stack_.back().count;
    return true;
  }

  bool end_container() {
    const Level top = stack_.back();
    switch (top.frame) {
      case Frame::RootObject:
        if (!(members_ & kHasParams) || !(members_ & kHasFields)) return false;
        break;
      case Frame::RootArray:
        if (top.count != 3) return false;
        break;
      case Frame::ParamValue:
        if (top.count != 1) return false;
        break;
      default:
        break;
    }
    stack_.pop_back();
    if (stack_.empty()) complete_ = true;
    return value_done();
  }

  StateRecord& out_;
  std::vector<Level> stack_;
  Slot pending_ = Slot::None;
  unsigned members_ = 0;
  std::string current_key_;
  bool keep_ = false;  // whether the current member goes into the record
  // Every member name of "params" and "fields", to find one given twice once
  // the text has read: a plain list costs less than a set per name.
  std::vector<std::string> param_keys_;
  std::vector<std::string> field_keys_;
  bool complete_ = false;
};

// Exactly one unsigned integer below 2^32 ("-0" being the integer zero).
class U32Reader final : public RejectingSax {
 public:
  bool number_integer(number_integer_t v) override { return v == 0 && take(0); }
  bool number_unsigned(number_unsigned_t v) override {
    return v <= std::numeric_limits<uint32_t>::max() && take(static_cast<uint32_t>(v));
  }

  std::optional<uint32_t> value;

 private:
  bool take(uint32_t v) {
    value = v;
    return true;
  }
};

}  // namespace

std::optional<StateRecord> read_state_record(std::string_view document) {
  StateRecord record;
  StateReader reader(record);
  if (!run_strict_sax(document, reader) || !reader.complete() || reader.repeats_a_key()) {
    return std::nullopt;
  }
  std::sort(record.params.begin(), record.params.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::sort(record.fields.begin(), record.fields.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return record;
}

std::optional<uint32_t> read_json_u32(std::string_view text) {
  U32Reader reader;
  if (!run_strict_sax(text, reader)) return std::nullopt;
  return reader.value;
}

}  // namespace zumbak
