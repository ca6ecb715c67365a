#pragma once
// Striking one voice slot from a step or a note: the closed hi-hat first
// chokes the open one (when its level is above 0), then the voice is
// triggered with its instrument's knobs.

#include <array>
#include <cstdint>

#include "lib/engine/param_snapshot.h"
#include "lib/engine/voice_routing.h"
#include "voices/families/drum_voice.h"

namespace zumbak {

inline void strike(std::array<DrumVoice, kVoiceCount>& voices, uint8_t slot,
                   const ParamSnapshot& snapshot, float gain) {
  if (slot == routing::kClosedHat && snapshot.knobs[routing::kClosedHatInstrument].level > 0.0f) {
    voices[routing::kOpenHat].choke(routing::kChokeSeconds);
  }
  voices[slot].trigger(snapshot.knobs[routing::kKnobRow[slot]], gain);
}

}  // namespace zumbak
