#pragma once

#include <cstdint>

namespace zumbak {

// 1 - exp(-1 / (tau x sample_rate)): the per-sample coefficient with which an
// envelope or glide falls to 1/e of its distance to the target in tau seconds.
// Defined out of line so that every caller gets the same library exp.
float time_coef(float tau, float sample_rate);

// seconds x sample_rate rounded to the nearest whole sample, halves away from
// zero, saturated to u32: negative or NaN gives 0, too large gives 4294967295.
uint32_t samples(float seconds, float sample_rate);

}  // namespace zumbak
