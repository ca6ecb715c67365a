#pragma once
// Every parameter value that the engine reads during one block, taken once
// at the block's start, and the copy of the pattern memory it plays.

#include <array>
#include <cstddef>
#include <cstdint>

#include "lib/params/kit.h"
#include "voices/families/drum_voice.h"

namespace zumbak {

struct ParamSnapshot {
  std::array<VoiceKnobs, kInstruments> knobs{};  // by instrument, in kit (row) order
  float accent = 0.0f;                           // ac_level
  float master = 0.0f;                           // master
  float tempo_bpm = 0.0f;                        // 30 x 10^tempo
  uint8_t variation = 0;                         // 0 "A", 1 "AB", 2 "B"
  std::array<bool, kInstruments> alt{};          // alternate sound, same order as knobs
  bool run = false;
};

// The 24 step masks: pattern A's twelve rows, then pattern B's, each in the
// row order of kRowCodes. Bit s is step s.
using PatternSnapshot = std::array<uint16_t, 2 * kPatternRows>;

}  // namespace zumbak
