#pragma once
// Normalised and plain values per parameter kind.
//
// Floats: the range is 0..1 and linear, so normalised equals plain. Setting
// from a normalised n clamps it to 0..1 and snaps it to the 0.001 grid
// (nearest step, halves away from zero); the result is kept as a 32-bit float.
// `select` and `variation`: normalised = value / step_count; from n, the
// nearest step of n * step_count, halves away from zero.
// Switches: on is 1, off is 0; a normalised value strictly above 0.5 is on.
// Not-a-number reads as 0 everywhere.

#include <cstdint>

#include "lib/params/parameter_table.h"

namespace zumbak {

inline constexpr double kFloatStep = 0.001;
inline constexpr int64_t kFloatGridSteps = 1000;

// n held within 0..1; not-a-number gives 0.
double clamp_unit(double n);

// The grid step (0..1000) that a normalised float value snaps to.
int64_t float_grid_step(double n);

// v held within the parameter's plain range (0 to 1, or 0 to its step
// count); not-a-number gives 0.
double clamp_range(const ParamInfo& p, double v);

// The plain value that setting normalised n stores.
double plain_from_normalised(const ParamInfo& p, double n);

// The normalised form of a stored plain value (held within 0..1).
double normalised_from_plain(const ParamInfo& p, double plain);

// A plain value moved by a host modulation offset, held within the range
// and on a step for the stepped kinds.
double modulated_plain(const ParamInfo& p, double plain, double offset);

}  // namespace zumbak
