#pragma once

// The parts a sound family's sample is made of, as its recipe file states
// them beside its constants: the pool renderer lays out its lanes from
// these. Internal to the voices library.

#include <array>
#include <cstdint>

namespace zumbak {

// What feeds a voice's first filter section.
enum class FilterSource : uint8_t { none, noise, square_bank, sines };

struct VoiceParts {
  uint8_t segments;  // envelope segments used: env_a, then env_b, then env_c
  uint8_t sines;     // phases used: phase 0, then phase 1
  // Each sine's fixed frequency; 0 for one that glides.
  std::array<float, 2> fixed_hz;
  uint8_t sections;  // filter sections used: filter_1, then filter_2, then filter_3
  FilterSource source;
};

}  // namespace zumbak
