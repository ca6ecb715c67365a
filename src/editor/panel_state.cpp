#include "editor/panel_state.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "editor/number_text.h"
#include "lib/state/state_document.h"
#include "presets/preset_state.h"

namespace zumbak {

namespace {

// A JSON string of plain text: quotes, backslashes and control characters
// escaped.
void append_json_text(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

// Each factory preset as a snapshot shows it (no step playing), made once:
// a poll compares the live values with the loaded preset's, a few dozen
// comparisons, instead of reading its document again.
const std::vector<PanelStateSnapshot>& preset_snapshots() {
  static const std::vector<PanelStateSnapshot> snapshots = [] {
    std::vector<PanelStateSnapshot> out;
    const std::atomic<int32_t> no_step{-1};
    for (const FactoryPreset& preset : factory_presets()) {
      // Restored without its name, so the snapshot names no preset itself.
      ParameterSet restored;
      load_state(restored, preset.document);
      out.push_back(take_panel_state(restored, no_step));
    }
    return out;
  }();
  return snapshots;
}

}  // namespace

bool PanelStateSnapshot::operator==(const PanelStateSnapshot& other) const {
  return step == other.step && masks == other.masks && preset == other.preset &&
         edited == other.edited &&
         std::memcmp(params.data(), other.params.data(), sizeof params) == 0;
}

PanelStateSnapshot take_panel_state(const ParameterSet& params,
                                    const std::atomic<int32_t>& playing_step) {
  PanelStateSnapshot snapshot;
  for (std::size_t i = 0; i < kParamCount; ++i) {
    snapshot.params[i] = static_cast<float>(params.normalised(i));
  }
  snapshot.step = playing_step.load(std::memory_order_relaxed);
  const PatternMemory& pattern = params.pattern();
  for (std::size_t m = 0; m < PatternMemory::kMasks; ++m) snapshot.masks[m] = pattern.mask(m);
  // Only a name of the table: a project's field is shown when it names one.
  if (const FactoryPreset* preset = loaded_factory_preset(params)) {
    const auto index = static_cast<std::size_t>(preset - factory_presets().data());
    const PanelStateSnapshot& loaded = preset_snapshots()[index];
    snapshot.preset = static_cast<int32_t>(index);
    snapshot.edited =
        snapshot.masks != loaded.masks ||
        std::memcmp(snapshot.params.data(), loaded.params.data(), sizeof snapshot.params) != 0;
  }
  return snapshot;
}

std::string panel_state_document(const PanelStateSnapshot& snapshot) {
  std::string out;
  out.reserve(1024);
  out += R"({"p":{)";
  for (std::size_t i = 0; i < kParamCount; ++i) {
    if (i > 0) out += ',';
    out += '"';
    out += kParams[i].id;  // lower-case letters and underscores: nothing to escape
    out += "\":";
    append_plain_number(out, snapshot.params[i]);
  }
  out += R"(},"step":)";
  out += std::to_string(snapshot.step);
  out += R"(,"bits":[[)";
  for (std::size_t m = 0; m < PatternMemory::kMasks; ++m) {
    if (m == PatternMemory::kRows) {
      out += "], [";
    } else if (m > 0) {
      out += ", ";
    }
    out += std::to_string(snapshot.masks[m]);
  }
  out += "]]";
  out += R"(,"preset":)";
  if (snapshot.preset >= 0) {
    out += R"({"index":)";
    out += std::to_string(snapshot.preset);
    out += R"(,"name":)";
    append_json_text(out, factory_presets()[static_cast<std::size_t>(snapshot.preset)].name);
    out += R"(,"edited":)";
    out += snapshot.edited ? "true" : "false";
    out += '}';
  } else {
    out += "null";
  }
  out += '}';
  return out;
}

std::string panel_preset_list() {
  std::string out = "[";
  for (const FactoryPreset& preset : factory_presets()) {
    if (out.size() > 1) out += ',';
    append_json_text(out, preset.name);
  }
  out += ']';
  return out;
}

std::string panel_state_document(const ParameterSet& params,
                                 const std::atomic<int32_t>& playing_step) {
  return panel_state_document(take_panel_state(params, playing_step));
}

}  // namespace zumbak
