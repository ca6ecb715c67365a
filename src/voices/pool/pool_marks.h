#pragma once

// The recipes' time marks, where a voice's course changes (the bass drum's
// click ends, say, or the clap strikes again). A pass never spans one; at
// one, the voice's record is brought up to date and edited by its recipe,
// and its lanes loaded again. Internal to the pool renderer.

#include <array>
#include <cstdint>

#include "voices/families/drum_voice.h"

namespace zumbak {

// The marks, in samples at one rate.
struct PoolMarks {
  uint32_t quiet = 0;  // the completion test looks only past this sample
  // Each voice's marks by slot, as many as its recipe states.
  std::array<std::array<uint32_t, 3>, kVoiceCount> of{};
  // Each voice's last mark; 0 for a voice without marks.
  std::array<uint32_t, kVoiceCount> last{};

  PoolMarks() = default;
  explicit PoolMarks(float rate);
};

namespace pool {

uint32_t before_last_mark(DrumVoice& v, const PoolMarks& m);
bool at_one_of_marks(const DrumVoice& v, const PoolMarks& m);

// What the recipe does at a mark at the voice's position, before the sample
// there. Returns the samples until its next mark, so that a pass never spans
// one. Asked before every pass, and a voice is past its marks most of the
// time: that is answered here.
inline uint32_t at_position(DrumVoice& v, const PoolMarks& m) {
  if (v.position > m.last[static_cast<std::size_t>(v.kind)]) return UINT32_MAX;
  return before_last_mark(v, m);
}

// Whether the voice stands at one of its marks: at_position then edits its
// record, or its source and filters stop. Lanes loaded before a mark are
// stale after it.
inline bool at_mark(const DrumVoice& v, const PoolMarks& m) {
  return v.position <= m.last[static_cast<std::size_t>(v.kind)] && at_one_of_marks(v, m);
}

// Whether the voice's source and filter lanes step: it sounds, and has not
// passed the mark where its recipe stops them.
bool source_live(VoiceKind voice, uint32_t active, const std::array<DrumVoice, kVoiceCount>& voices,
                 const PoolMarks& m);

}  // namespace pool
}  // namespace zumbak
