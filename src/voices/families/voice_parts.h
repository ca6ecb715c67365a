#pragma once

// The parts a sound family's sample is made of, and the marks where its
// course changes, as its recipe file states them beside its constants: the
// voice record runs the marks, and the pool renderer lays out its lanes and
// passes from these. Internal to the voices library.

#include <array>
#include <cstdint>

namespace zumbak {

// What feeds a voice's first filter section.
enum class FilterSource : uint8_t { none, noise, square_bank, sines };

struct VoiceParts {
  uint8_t segments = 0;  // envelope segments used: env_a, then env_b, then env_c
  uint8_t sines = 0;     // phases used: phase 0, then phase 1
  // Each sine's fixed frequency; 0 for one that glides.
  std::array<float, 2> fixed_hz{};
  uint8_t sections = 0;  // filter sections used: filter_1, then filter_2, then filter_3
  FilterSource source = FilterSource::none;
  uint8_t squares = 0;  // the square bank's oscillators, for a bank source
  // Times after the strike, in order, where the recipe changes course: its
  // at_mark runs there before the sample.
  uint8_t marks = 0;
  std::array<float, 3> marks_s{};
  // The source and the filter sections run only before this mark; -1 when
  // they run throughout.
  int8_t source_until = -1;
  // A segment that waits, unstepped, until the last mark; -1 for none.
  int8_t waiting_segment = -1;
};

}  // namespace zumbak
