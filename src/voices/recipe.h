#pragma once

// What the voice record needs from each sound family: the recipe's part of a
// trigger, and its formula for one sample. Internal to the voices library.

#include "voices/drum_voice.h"

namespace zumbak {

struct Recipe {
  // Runs after the shared trigger steps (position, level, phases and the
  // three envelopes reset); sets what the recipe uses, length last.
  void (*set_up)(DrumVoice& voice, const VoiceKnobs& knobs);
  // The sample at voice.position, stepping the parts it reads; the record
  // counts the position and runs the completion test.
  float (*sample)(DrumVoice& voice);
};

extern const Recipe kBassDrum;
extern const Recipe kSnareDrum;
extern const Recipe kTomOrConga;
extern const Recipe kRimShot;
extern const Recipe kClaves;
extern const Recipe kHandClap;
extern const Recipe kMaracas;
extern const Recipe kCowBell;
extern const Recipe kCymbal;
extern const Recipe kHiHat;

}  // namespace zumbak
