#pragma once

// The recipes' time marks, where a voice's course changes: the bass drum's
// click ends, the clap strikes again and its tail starts to fall, the cow
// bell's second segment begins. A pass never spans one; at one, the voice's
// record is brought up to date and edited, and its lanes loaded again.
// Internal to the pool renderer.

#include <array>
#include <cstdint>

#include "voices/drum_voice.h"

namespace zumbak {

// The marks, in samples at one rate.
struct PoolMarks {
  uint32_t quiet = 0;         // the completion test looks only past this sample
  uint32_t tenth = 0;         // 10 ms: the bass drum's click ends, the clap's second strike
  uint32_t twentieth = 0;     // 20 ms: the clap's third strike
  uint32_t thirtieth = 0;     // 30 ms: the clap's fourth strike, its tail starts to fall
  uint32_t bell_segment = 0;  // 15 ms: the cow bell's second segment

  PoolMarks() = default;
  explicit PoolMarks(float rate);
};

namespace pool {

// What a recipe does at fixed positions, before the sample there. Returns the
// samples until its next such position, so that a pass never spans one.
uint32_t at_position(DrumVoice& v, const PoolMarks& m);

// Whether the recipe changes course at the voice's position: at_position
// then edits its record, or its noise and filter stop (the bass drum's click
// ends). Lanes loaded before such a position are stale after it.
bool at_mark(const DrumVoice& v, const PoolMarks& m);

// Whether a noise or filter lane steps: the bass drum's click sounds, and
// steps its noise and filter, only during its first 10 ms.
bool source_live(VoiceKind voice, uint32_t active, const std::array<DrumVoice, kVoiceCount>& voices,
                 const PoolMarks& m);

}  // namespace pool
}  // namespace zumbak
