#pragma once
// The hits the sequencer plays from a pattern, as MIDI notes: for each bar
// the pattern the variation chooses (A; B; or A and B in turn, A first, as
// the sequencer counts bars from its clock's zero), and in each step every
// lit row in row order, as the note that plays the sound the step triggers
// (the alternate's own note when the row's alternate is on). A step whose
// accent row is lit gives velocity 127, which the note input plays accented
// as the step does; the others give 96, which it plays plain. A row whose
// level is 0 plays nothing and gives no note. Sixteenth-note steps.

#include <cstdint>
#include <vector>

#include "lib/engine/param_snapshot.h"

namespace zumbak::render {

inline constexpr uint32_t kTicksPerQuarter = 96;
inline constexpr uint32_t kTicksPerStep = kTicksPerQuarter / 4;
inline constexpr uint8_t kAccentVelocity = 127;
inline constexpr uint8_t kPlainVelocity = 96;

struct PatternHit {
  uint32_t tick;  // from the first step of the first bar
  uint8_t note;
  uint8_t velocity;
};

// The hits of `bars` bars, in the order the sequencer triggers them.
std::vector<PatternHit> pattern_hits(const ParamSnapshot& snapshot, const PatternSnapshot& pattern,
                                     uint32_t bars);

}  // namespace zumbak::render
