#pragma once
// CLAP hosts see a parameter in its plain units: floats from 0 to 1, the
// stepped kinds (switches, `variation`, `select`) from 0 to their step count
// in whole steps. Everything else in the plug-in speaks normalised values.

#include <cmath>

#include "lib/params/parameter_table.h"

namespace zumbak {

constexpr double clap_max_value(const ParamInfo& p) {
  return max_plain(p);
}

inline double normalised_from_clap(const ParamInfo& p, double value) {
  return value / clap_max_value(p);
}

// Stepped kinds answer the nearest whole step, so that a host reading the
// value back never sees a fraction of a step.
inline double clap_from_normalised(const ParamInfo& p, double normalised) {
  const double value = normalised * clap_max_value(p);
  return is_stepped(p) ? std::round(value) : value;
}

}  // namespace zumbak
