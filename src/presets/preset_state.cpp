/*
 * Links a parameter set to the factory table by preset name alone: loading stores it, lookup
 * searches for it.
 */
#include "presets/preset_state.h"

#include "lib/state/state_document.h"

namespace zumbak {

bool load_factory_preset(ParameterSet& params, const FactoryPreset& preset) {
  if (!load_state(params, preset.document)) return false;
  // Set only after the load succeeds, so a failed one keeps the earlier name.
  params.set_loaded_preset(preset.name);
  return true;
}

const FactoryPreset* loaded_factory_preset(const ParameterSet& params) {
  if (params.loaded_preset().empty()) return nullptr;
  for (const FactoryPreset& p : factory_presets()) {
    // Exact, case-sensitive match; the first entry wins.
    if (p.name == params.loaded_preset()) return &p;
  }
  return nullptr;
}

}  // namespace zumbak
