#pragma once
// Loading a factory preset into a parameter set, and finding the preset last
// loaded. Loading restores the preset's document exactly as a host restores
// a project, then records the preset's name (saved with the state, so a
// project reopened still knows it).
//
// Main thread only, like every state load.

#include "lib/params/parameter_set.h"
#include "presets/factory_presets.h"

namespace zumbak {

// False, with nothing changed, when the preset's document does not read.
bool load_factory_preset(ParameterSet& params, const FactoryPreset& preset);

// The preset named by the loaded-preset field, or null when there is none
// (no preset loaded, or a name no factory preset has).
const FactoryPreset* loaded_factory_preset(const ParameterSet& params);

}  // namespace zumbak
