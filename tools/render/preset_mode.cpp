/*
 * Prints the factory presets, finds one by a user's text and loads its document through
 * load_state, turning a failed lookup or load into an InputError.
 */
#include "render/preset_mode.h"

#include "lib/state/state_document.h"
#include "render/render_job.h"

namespace zumbak::render {

void list_presets(std::FILE* out) {
  for (const FactoryPreset& p : factory_presets()) {
    // The precision argument bounds each text by its own length, so none needs a terminating zero.
    std::fprintf(out, "%.*s\t%.*s\t%.*s\t%.*s\n", static_cast<int>(p.key.size()), p.key.data(),
                 static_cast<int>(p.name.size()), p.name.data(), static_cast<int>(p.style.size()),
                 p.style.data(), static_cast<int>(p.description.size()), p.description.data());
  }
}

const FactoryPreset& named_preset(const std::string& text) {
  const FactoryPreset* preset = find_factory_preset_named(text);
  if (preset == nullptr) {
    throw InputError("there is no factory preset '" + text + "' (--list-presets lists them)");
  }
  return *preset;
}

void load_preset(ParameterSet& params, const std::string& text) {
  const FactoryPreset& preset = named_preset(text);
  // The message gives the preset's key, whichever spelling the user typed.
  if (!load_state(params, preset.document)) {
    throw InputError("the factory preset '" + std::string(preset.key) + "' does not read");
  }
}

}  // namespace zumbak::render
