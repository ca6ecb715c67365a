#pragma once
// A note queue over a caller's list of events, handed out front first, as a
// plug-in format adapter hands over its host's events: for driving the block
// entry from a list made in advance (the render tool, benchmarks, tests).
// Allocates nothing; the list must outlive the queue.

#include <cstddef>
#include <span>

#include "lib/plugin/note_queue.h"

namespace zumbak {

class SpanNoteQueue final : public NoteQueue {
 public:
  SpanNoteQueue() = default;
  explicit SpanNoteQueue(std::span<const NoteEvent> events) : events_(events) {}

  bool next(NoteEvent& event) override {
    if (read_ == events_.size()) return false;
    event = events_[read_++];
    return true;
  }

  // Every event has been handed out.
  bool empty() const { return read_ == events_.size(); }

 private:
  std::span<const NoteEvent> events_;
  std::size_t read_ = 0;
};

}  // namespace zumbak
