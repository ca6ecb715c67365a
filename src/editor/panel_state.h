#pragma once
// The state document the panel polls: every parameter's normalised value in
// table order, the playing step and the 24 step masks, one line of JSON:
//   {"p":{"ac_level":0.5,...,"select":0.09090909},"step":-1,
//    "bits":[[0, 4369, ..., 0], [0, ..., 0]]}
// (without the line break). Built afresh for every request from single
// atomic loads, so one document may mix values of different audio blocks.

#include <atomic>
#include <cstdint>
#include <string>

#include "lib/params/parameter_set.h"

namespace zumbak {

std::string panel_state_document(const ParameterSet& params,
                                 const std::atomic<int32_t>& playing_step);

}  // namespace zumbak
