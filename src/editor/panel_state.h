#pragma once
// The state document the panel polls: every parameter's normalised value in
// table order, the playing step, the 24 step masks and the factory preset
// last loaded (its index in the preset list, its name and whether a
// parameter or a step differs from it now; null when the state is not from
// a preset), one line of JSON:
//   {"p":{"ac_level":0.5,...,"select":0.09090909},"step":-1,
//    "bits":[[0, 4369, ..., 0], [0, ..., 0]],
//    "preset":{"index":3,"name":"Warehouse Floor","edited":false}}
// (without the line breaks). Built from a snapshot taken with single atomic
// loads, so one document may mix values of different audio blocks.
//
// The preset list: the factory presets' names as one JSON array, in the
// order the panel's "preset" command counts them.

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
  int32_t preset = -1;  // index of the factory preset last loaded, -1 for none
  bool edited = false;  // whether the parameters or masks differ from it

  // Equal when both would write the same document (values compared bit
  // for bit, so a NaN equals itself).
  bool operator==(const PanelStateSnapshot& other) const;
};

PanelStateSnapshot take_panel_state(const ParameterSet& params,
                                    const std::atomic<int32_t>& playing_step);
std::string panel_state_document(const PanelStateSnapshot& snapshot);
std::string panel_state_document(const ParameterSet& params,
                                 const std::atomic<int32_t>& playing_step);

std::string panel_preset_list();

}  // namespace zumbak
