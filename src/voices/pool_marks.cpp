#include "voices/pool_marks.h"

#include <algorithm>

#include "voices/bass_drum.h"
#include "voices/clap_maracas.h"
#include "voices/metallic.h"
#include "voices/pool_layout.h"
#include "voices/timing.h"

namespace zumbak {

PoolMarks::PoolMarks(float rate)
    : quiet(samples(0.04f, rate)),
      tenth(samples(kBassDrumTable.click_s, rate)),
      twentieth(samples(kHandClapTable.strikes_s[1], rate)),
      thirtieth(samples(kHandClapTable.strikes_s[2], rate)),
      bell_segment(samples(kCowBellTable.segment_s, rate)) {}

namespace pool {
namespace {

static_assert(
    kBassDrumTable.click_s == kHandClapTable.strikes_s[0],
    "the bass drum's click ends where the clap's second strike falls: one mark serves both");

uint32_t until(uint32_t mark, uint32_t position) {
  return position < mark ? mark - position : kNever;
}

}  // namespace

// What a recipe does at fixed positions, before the sample there. Returns the
// samples until its next such position, so that a pass never spans one.
uint32_t at_position(DrumVoice& v, const PoolMarks& m) {
  const uint32_t p = v.position;
  switch (v.kind) {
    case K::BD:
      return until(m.tenth, p);
    case K::CP:
      if (p == m.tenth || p == m.twentieth || p == m.thirtieth)
        v.env_a.value = kHandClapTable.strike_gain * v.level;
      if (p == m.thirtieth) v.env_b.value = kHandClapTable.tail_gain * v.level;
      return std::min({until(m.tenth, p), until(m.twentieth, p), until(m.thirtieth, p)});
    case K::CB:
      if (p == m.bell_segment) {
        v.env_a.target = 0.0f;
        v.env_a.coef = time_coef(kCowBellTable.decay_tau_s, v.sample_rate);
      }
      return until(m.bell_segment, p);
    default:
      return kNever;
  }
}

// Whether the recipe changes course at the voice's position: at_position
// then edits its record, or its noise and filter stop (the bass drum's click
// ends). Lanes loaded before such a position are stale after it.
bool at_mark(const DrumVoice& v, const PoolMarks& m) {
  const uint32_t p = v.position;
  switch (v.kind) {
    case K::BD:
      return p == m.tenth;
    case K::CP:
      return p == m.tenth || p == m.twentieth || p == m.thirtieth;
    case K::CB:
      return p == m.bell_segment;
    default:
      return false;
  }
}

// Whether a noise or filter lane steps: the bass drum's click sounds, and
// steps its noise and filter, only during its first 10 ms.
bool source_live(K voice, uint32_t active, const std::array<DrumVoice, kVoiceCount>& voices,
                 const PoolMarks& m) {
  if ((active & bit(voice)) == 0) return false;
  return voice != K::BD || voices[slot(K::BD)].position < m.tenth;
}

}  // namespace pool
}  // namespace zumbak
