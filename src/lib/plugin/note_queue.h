#pragma once
// The block's note events as a plug-in format adapter hands them to the
// block entry, in the host's order. The adapter turns a MIDI note-on with
// velocity 0 into a note-off, and a velocity byte v into v / 127.

#include <cstdint>

namespace zumbak {

struct NoteEvent {
  enum class Kind : uint8_t { NoteOn, Other };
  Kind kind = Kind::Other;
  uint32_t offset = 0;    // sample offset inside the block
  uint8_t note = 0;       // MIDI note number
  float velocity = 0.0f;  // 0..1
};

// Implemented by each adapter over its host's event list. `next` hands out
// the events one by one, front first, and returns false once none is left.
// Called on the audio thread: it must not allocate or lock.
class NoteQueue {
 public:
  virtual bool next(NoteEvent& event) = 0;

 protected:
  ~NoteQueue() = default;
};

}  // namespace zumbak
