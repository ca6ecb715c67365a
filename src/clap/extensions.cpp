/*
 * Finds an extension's static table by comparing ids one by one; the instance asks here first and
 * tries the editor's tables on null.
 */
#include "clap/extensions.h"

#include <cstring>

namespace zumbak {

const void* clap_extension(const char* id) {
  struct Entry {
    const char* id;
    const void* table;
  };
  static constexpr Entry kTable[] = {
      {clap::kExtAudioPorts, &kClapAudioPorts},
      {clap::kExtAudioPortsConfig, &kClapAudioPortsConfig},
      {clap::kExtNotePorts, &kClapNotePorts},
      {clap::kExtParams, &kClapParams},
      {clap::kExtPresetLoad, &kClapPresetLoad},
      {clap::kExtPresetLoadDraft, &kClapPresetLoad},
      {clap::kExtState, &kClapState},
  };
  for (const Entry& e : kTable) {
    // strcmp needs a non-null id, which plugin_get_extension checks beforehand.
    if (std::strcmp(id, e.id) == 0) return e.table;
  }
  return nullptr;
}

}  // namespace zumbak
