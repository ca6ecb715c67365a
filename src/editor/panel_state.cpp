#include "editor/panel_state.h"

#include <cstring>

#include "editor/number_text.h"

namespace zumbak {

bool PanelStateSnapshot::operator==(const PanelStateSnapshot& other) const {
  return step == other.step && masks == other.masks &&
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
  out += "]]}";
  return out;
}

std::string panel_state_document(const ParameterSet& params,
                                 const std::atomic<int32_t>& playing_step) {
  return panel_state_document(take_panel_state(params, playing_step));
}

}  // namespace zumbak
