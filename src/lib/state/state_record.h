#pragma once
// The saved state in memory, between the document text and the parameter
// set: the version text, the parameter values by id and the persisted fields
// by key, each kept in byte order of its keys.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zumbak {

class ParameterSet;

// The persisted fields, by key.
inline constexpr std::string_view kWidthField = "editor-width";
inline constexpr std::string_view kPatternField = "pattern";
// Written only after a factory preset was loaded: its name.
inline constexpr std::string_view kPresetField = "preset";
// A preset name longer than this is not one of ours and reads as none.
inline constexpr std::size_t kMaxPresetName = 128;

// One parameter value, tagged by its kind in the document: "f32", "i32",
// "bool" or "string". An "f32" written as null (a value that was not
// finite) reads as not-a-number.
struct F32Value {
  float value;
};
using StateValue = std::variant<F32Value, int32_t, bool, std::string>;

struct StateRecord {
  std::string version;
  std::vector<std::pair<std::string, StateValue>> params;
  std::vector<std::pair<std::string, std::string>> fields;
};

// The record of the current values: floats as f32, `select` and `variation`
// as i32, switches as bool; fields "editor-width" and "pattern", and
// "preset" when a factory preset was loaded.
StateRecord build_state_record(const ParameterSet& params);

// The compact document text of a record.
std::string write_state_record(const StateRecord& record);

// Reads a document strictly; nullopt when anything does not read. Never throws.
std::optional<StateRecord> read_state_record(std::string_view document);

// Applies a record that has read: parameters first, then the fields.
void apply_state_record(ParameterSet& params, const StateRecord& record);

// A JSON text that is exactly one unsigned 32-bit integer, with white space
// around it allowed.
std::optional<uint32_t> read_json_u32(std::string_view text);

}  // namespace zumbak
