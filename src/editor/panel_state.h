#pragma once
// The state document the panel polls: every parameter's normalised value in
// table order, the playing step, the 24 step masks and the factory preset
// last loaded (its index in the preset list, its name and whether anything
// was edited since; null when the state is not from a preset), one line of
// JSON:
//   {"p":{"ac_level":0.5,...,"select":0.09090909},"step":-1,
//    "bits":[[0, 4369, ..., 0], [0, ..., 0]],
//    "preset":{"index":3,"name":"Warehouse Floor","edited":false}}
// (without the line breaks). Built afresh for every request from single
// atomic loads, so one document may mix values of different audio blocks.
//
// The preset list: the factory presets' names as one JSON array, in the
// order the panel's "preset" command counts them.

#include <atomic>
#include <cstdint>
#include <string>

#include "lib/params/parameter_set.h"

namespace zumbak {

std::string panel_state_document(const ParameterSet& params,
                                 const std::atomic<int32_t>& playing_step);

std::string panel_preset_list();

}  // namespace zumbak
