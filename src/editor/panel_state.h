#pragma once
// The state document the panel polls: every parameter's normalised value in
// table order, the playing step and the 24 step masks, one line of JSON:
//   {"p":{"ac_level":0.5,...,"select":0.09090909},"step":-1,
//    "bits":[[0, 4369, ..., 0], [0, ..., 0]]}
// (without the line break). Built from a snapshot taken with single atomic
// loads, so one document may mix values of different audio blocks.

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

#include "lib/params/parameter_set.h"

namespace zumbak {

// What a state document says, as the values it writes: the parameters as
// the 32-bit floats the text reads back as, the step, the masks.
struct PanelStateSnapshot {
  std::array<float, kParamCount> params{};
  int32_t step = -1;
  PatternMemory::Masks masks{};

  // Equal when both would write the same document (values compared bit
  // for bit, so a NaN equals itself).
  bool operator==(const PanelStateSnapshot& other) const;
};

PanelStateSnapshot take_panel_state(const ParameterSet& params,
                                    const std::atomic<int32_t>& playing_step);
std::string panel_state_document(const PanelStateSnapshot& snapshot);
std::string panel_state_document(const ParameterSet& params,
                                 const std::atomic<int32_t>& playing_step);

}  // namespace zumbak
