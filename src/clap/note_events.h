#pragma once
// The note queue over a CLAP input event list. Notes arrive in two dialects:
// CLAP note events and raw MIDI. A note-on of either becomes a NoteOn; a
// MIDI note-on with velocity 0 is a note-off, and a MIDI velocity byte v
// becomes v / 127. Everything else (note-offs, chokes, expressions, control
// changes, pitch bend, program changes, parameter and transport events, other
// event spaces, malformed events) is handed on as Other, which the block
// entry drops. The first event the list fails to hand out ends the queue.
// Audio thread: no allocation, no lock.

#include "clap/abi/events.h"
#include "lib/plugin/note_queue.h"

namespace zumbak {

class ClapNoteQueue final : public NoteQueue {
 public:
  explicit ClapNoteQueue(const clap::InputEvents* events);

  bool next(NoteEvent& event) override;

 private:
  const clap::InputEvents* events_;
  uint32_t size_ = 0;
  uint32_t index_ = 0;
};

// What one CLAP event means to the note queue.
NoteEvent note_event_from_clap(const clap::EventHeader& header);

}  // namespace zumbak
