#pragma once
// Every parameter value that the engine reads during one block, taken once
// at the block's start, and the copy of the pattern memory it plays.

#include <array>
#include <cstddef>
#include <cstdint>

#include "voices/drum_voice.h"

namespace zumbak {

// The eleven instruments, in row order after the accent row.
inline constexpr std::size_t kInstruments = 11;

struct ParamSnapshot {
  std::array<VoiceKnobs, kInstruments> knobs{};  // BD SD LT MT HT RS CP CB CY OH CH
  float accent = 0.0f;     // ac_level
  float master = 0.0f;     // master
  float tempo_bpm = 0.0f;  // 30 x 10^tempo
  uint8_t variation = 0;   // 0 "A", 1 "AB", 2 "B"
  std::array<bool, kInstruments> alt{};  // alternate sound, same order as knobs
  bool run = false;
};

// The 24 step masks: pattern A's twelve rows, then pattern B's, each in the
// row order AC BD SD LT MT HT RS CP CB CY OH CH. Bit s is step s.
using PatternSnapshot = std::array<uint16_t, 24>;

}  // namespace zumbak
