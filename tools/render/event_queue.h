#pragma once
// A note queue over a caller's list of events, handed out front first, as a
// plug-in format adapter hands over its host's events. Allocates nothing.

#include <cstddef>
#include <span>

#include "lib/plugin/note_queue.h"

namespace zumbak::render {

class EventQueue final : public NoteQueue {
 public:
  EventQueue() = default;
  explicit EventQueue(std::span<const NoteEvent> events) : events_(events) {}

  bool next(NoteEvent& event) override {
    if (read_ == events_.size()) return false;
    event = events_[read_++];
    return true;
  }

 private:
  std::span<const NoteEvent> events_;
  std::size_t read_ = 0;
};

}  // namespace zumbak::render
