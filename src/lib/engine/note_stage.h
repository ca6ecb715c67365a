#pragma once
// The note stage: plays the block's note-ons at their sample offsets, strictly
// in list order (a trigger listed after a later one waits for it). A velocity
// byte of 100 or more plays accented; velocity has no other effect, and notes
// outside the note table do nothing.

#include <array>
#include <cstdint>

#include "lib/engine/note_trigger.h"
#include "lib/engine/param_snapshot.h"
#include "lib/engine/step_stage.h"
#include "lib/engine/voice_routing.h"
#include "lib/engine/voice_strike.h"
#include "voices/families/drum_voice.h"

namespace zumbak {

inline constexpr uint8_t kAccentVelocity = 100;

class NoteStage {
 public:
  NoteStage(const NoteTrigger* triggers, uint32_t count) : triggers_(triggers), count_(count) {}

  // Triggers every note due at sample i.
  void run(uint32_t i, std::array<DrumVoice, kVoiceCount>& voices, const ParamSnapshot& snapshot) {
    for (; index_ < count_ && triggers_[index_].timing <= i; ++index_) {
      const NoteTrigger& t = triggers_[index_];
      const uint8_t slot = routing::voice_of_note(t.note);
      if (slot == routing::kNoVoice) continue;
      const float gain = t.velocity >= kAccentVelocity ? 1.0f + snapshot.accent : 1.0f;
      strike(voices, slot, snapshot, gain);
    }
  }

  // The first sample after i at which a note falls due, or kNeverDue.
  // Valid right after run(i).
  uint32_t next_due() const { return index_ < count_ ? triggers_[index_].timing : kNeverDue; }

 private:
  const NoteTrigger* triggers_;
  uint32_t count_;
  uint32_t index_ = 0;
};

}  // namespace zumbak
