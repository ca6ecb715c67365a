#pragma once
// One note-on handed from the block entry to the engine.

#include <cstdint>

namespace zumbak {

struct NoteTrigger {
  uint32_t timing = 0;   // sample offset inside the block
  uint8_t note = 0;      // MIDI note number
  uint8_t velocity = 0;  // round(velocity 0..1 x 127), held within 0..255
};

// The most note-ons one block plays; later ones in the same block are dropped.
inline constexpr uint32_t kMaxNoteTriggers = 128;

}  // namespace zumbak
