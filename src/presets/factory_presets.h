#pragma once
// The factory presets: rhythms composed for this instrument, each a saved-state
// document with a name, a style tag and a one-line description. The data files
// in the presets folder are carried into the binaries at build time as one
// table; loading a preset is loading its document, exactly as a host restores
// a project. Constant data: any thread may read it.

#include <span>
#include <string_view>

namespace zumbak {

struct FactoryPreset {
  std::string_view key;          // the data file's name; hosts keep it as the load key
  std::string_view name;         // what preset browsers show
  std::string_view style;        // a tag such as "house" or "bossa nova"
  std::string_view description;  // one line
  std::string_view document;     // the saved-state document, byte for byte as saved
};

// Every factory preset, "Init" first, in the order browsers list them.
std::span<const FactoryPreset> factory_presets();

// The preset with this key, or null.
const FactoryPreset* find_factory_preset(std::string_view key);

// For people typing a name: the key, or the name in any mix of capital and
// small letters; null when none matches.
const FactoryPreset* find_factory_preset_named(std::string_view text);

}  // namespace zumbak
