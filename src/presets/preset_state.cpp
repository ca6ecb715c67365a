#include "presets/preset_state.h"

#include <bit>
#include <cstdint>
#include <optional>
#include <variant>

#include "lib/state/state_document.h"
#include "lib/state/state_record.h"

namespace zumbak {

namespace {

// Floats by their bits: a value that is not a number equals itself.
bool same_value(const StateValue& a, const StateValue& b) {
  if (a.index() != b.index()) return false;
  if (const auto* f = std::get_if<F32Value>(&a)) {
    return std::bit_cast<uint32_t>(f->value) ==
           std::bit_cast<uint32_t>(std::get<F32Value>(b).value);
  }
  if (const auto* i = std::get_if<int32_t>(&a)) return *i == std::get<int32_t>(b);
  if (const auto* v = std::get_if<bool>(&a)) return *v == std::get<bool>(b);
  return std::get<std::string>(a) == std::get<std::string>(b);
}

bool same_params(const StateRecord& a, const StateRecord& b) {
  if (a.params.size() != b.params.size()) return false;
  for (std::size_t i = 0; i < a.params.size(); ++i) {
    if (a.params[i].first != b.params[i].first) return false;
    if (!same_value(a.params[i].second, b.params[i].second)) return false;
  }
  return true;
}

}  // namespace

bool load_factory_preset(ParameterSet& params, const FactoryPreset& preset) {
  if (!load_state(params, preset.document)) return false;
  params.set_loaded_preset(preset.name);
  return true;
}

const FactoryPreset* loaded_factory_preset(const ParameterSet& params) {
  if (params.loaded_preset().empty()) return nullptr;
  for (const FactoryPreset& p : factory_presets()) {
    if (p.name == params.loaded_preset()) return &p;
  }
  return nullptr;
}

bool edited_since_preset(const ParameterSet& params) {
  const FactoryPreset* preset = loaded_factory_preset(params);
  if (preset == nullptr) return false;
  try {
    // Both as the saved state holds them: the values as stored (f32, i32,
    // bool) and the pattern's text, so that a value the host set back to
    // the preset's counts as not edited.
    const std::optional<StateRecord> stored = read_state_record(preset->document);
    if (!stored) return false;
    ParameterSet restored;
    apply_state_record(restored, *stored);
    const StateRecord want = build_state_record(restored);
    const StateRecord now = build_state_record(params);
    if (!same_params(want, now)) return true;
    return params.pattern().save_text() != restored.pattern().save_text();
  } catch (...) {
    return false;  // only memory exhaustion gets here
  }
}

}  // namespace zumbak
