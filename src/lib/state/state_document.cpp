#include "lib/state/state_document.h"

#include <cmath>

#include "lib/params/parameter_set.h"
#include "lib/state/state_record.h"

namespace zumbak {

namespace {

// The plain value an entry sets, or nothing when its kind does not fit the
// parameter (or an f32 is not finite).
std::optional<double> plain_for(ParamKind kind, const StateValue& value) {
  switch (kind) {
    case ParamKind::Float:
      if (const auto* f = std::get_if<F32Value>(&value); f && std::isfinite(f->value)) {
        return static_cast<double>(f->value);
      }
      return std::nullopt;
    case ParamKind::Integer:
    case ParamKind::Enumeration:
      // The variation has no stable variant identifiers: a "string" entry
      // names none of its variants and changes nothing.
      if (const auto* i = std::get_if<int32_t>(&value)) return static_cast<double>(*i);
      return std::nullopt;
    case ParamKind::Switch:
      if (const auto* b = std::get_if<bool>(&value)) return *b ? 1.0 : 0.0;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

void apply_state_record(ParameterSet& params, const StateRecord& record) {
  for (const auto& [id, value] : record.params) {
    const std::optional<std::size_t> index = params.find_id(id);
    if (!index) continue;
    if (const std::optional<double> plain = plain_for(kParams[*index].kind, value)) {
      params.set_plain(*index, *plain);
    }
  }
  // A document without the preset field came from no preset (or from an
  // older version): what was loaded before is no longer what plays.
  params.set_loaded_preset({});
  for (const auto& [key, text] : record.fields) {
    if (key == kPresetField) {
      if (text.size() <= kMaxPresetName) params.set_loaded_preset(text);
    } else if (key == kPatternField) {
      params.pattern().restore_text(text);
    } else if (key == kWidthField) {
      if (const std::optional<uint32_t> width = read_json_u32(text)) {
        params.editor_width().store(*width, std::memory_order_relaxed);
      }
    }
  }
}

std::string write_state(const ParameterSet& params) {
  return write_state_record(build_state_record(params));
}

bool load_state(ParameterSet& params, std::string_view document) {
  try {
    const std::optional<StateRecord> record = read_state_record(document);
    if (!record) return false;
    apply_state_record(params, *record);
    return true;
  } catch (...) {
    // Only memory exhaustion can get here, before anything was applied.
    return false;
  }
}

}  // namespace zumbak
