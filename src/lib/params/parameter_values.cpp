/*
 * Converts between the host's 0..1 values and the plain values of each parameter kind. The clamps
 * compare in a form that is false for not-a-number, so it falls to 0 before any rounding or
 * integer cast. Only the path from normalised to plain snaps floats to the grid; the way back and
 * modulation leave them between steps.
 */
#include "lib/params/parameter_values.h"

#include <cmath>

namespace zumbak {

double clamp_unit(double n) {
  if (!(n > 0.0)) return 0.0;  // also catches not-a-number
  return n > 1.0 ? 1.0 : n;
}

int64_t float_grid_step(double n) {
  // std::round rounds halves away from zero.
  const double k = std::round(clamp_unit(n) / kFloatStep);
  return k > static_cast<double>(kFloatGridSteps) ? kFloatGridSteps : static_cast<int64_t>(k);
}

namespace {

double nearest_step(double n, int step_count) {
  return std::round(clamp_unit(n) * static_cast<double>(step_count));
}

}  // namespace

double clamp_range(const ParamInfo& p, double v) {
  if (!(v > 0.0)) return 0.0;
  const double hi = max_plain(p);
  return v > hi ? hi : v;
}

double plain_from_normalised(const ParamInfo& p, double n) {
  switch (p.kind) {
    case ParamKind::Float: {
      const double snapped = static_cast<double>(float_grid_step(n)) * kFloatStep;
      // Narrowing to float and widening again gives exactly the value a float literal has, so step
      // 800 equals the table's 0.8f default.
      return static_cast<double>(static_cast<float>(snapped > 1.0 ? 1.0 : snapped));
    }
    case ParamKind::Switch:
      return clamp_unit(n) > 0.5 ? 1.0 : 0.0;
    case ParamKind::Integer:
    case ParamKind::Enumeration:
      return nearest_step(n, p.step_count);
  }
  return 0.0;
}

double normalised_from_plain(const ParamInfo& p, double plain) {
  switch (p.kind) {
    case ParamKind::Float:
      return clamp_unit(plain);
    case ParamKind::Switch:
      return plain > 0.5 ? 1.0 : 0.0;
    case ParamKind::Integer:
    case ParamKind::Enumeration:
      return clamp_unit(plain / static_cast<double>(p.step_count));
  }
  return 0.0;
}

double modulated_plain(const ParamInfo& p, double plain, double offset) {
  // The offset is in plain units. Clamping comes before rounding, so the result stays in range: 3
  // + 0.6 on a stepped parameter becomes 4.
  const double v = clamp_range(p, plain + offset);
  switch (p.kind) {
    case ParamKind::Float:
      return v;
    case ParamKind::Switch:
      return v > 0.5 ? 1.0 : 0.0;
    case ParamKind::Integer:
    case ParamKind::Enumeration:
      return std::round(v);
  }
  return v;
}

}  // namespace zumbak
