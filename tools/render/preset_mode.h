#pragma once
// The renderer's factory presets: listing them, and loading one by its name
// or key into the plug-in exactly as a host restores a saved state.

#include <cstdio>
#include <string>

#include "lib/params/parameter_set.h"
#include "presets/factory_presets.h"

namespace zumbak::render {

// One line per preset: key, name, style and description, tab-separated.
void list_presets(std::FILE* out);

// The preset a user named, by key or by name in any case. Throws InputError
// naming the text when there is none.
const FactoryPreset& named_preset(const std::string& text);

// Loads that preset's document. Throws InputError.
void load_preset(ParameterSet& params, const std::string& text);

}  // namespace zumbak::render
