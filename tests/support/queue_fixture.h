#pragma once
// A note queue over a vector of events, as an adapter would hand them over.

#include <cstddef>
#include <vector>

#include "lib/plugin/note_queue.h"

namespace zumbak::testing {

class VectorQueue final : public NoteQueue {
 public:
  VectorQueue() = default;
  explicit VectorQueue(std::vector<NoteEvent> events) : events_(std::move(events)) {}

  bool next(NoteEvent& event) override {
    if (read_ == events_.size()) return false;
    event = events_[read_++];
    return true;
  }

  bool empty() const { return read_ == events_.size(); }

  static NoteEvent note_on(uint32_t offset, uint8_t note, float velocity = 0.5f) {
    return {NoteEvent::Kind::NoteOn, offset, note, velocity};
  }
  static NoteEvent other(uint32_t offset, uint8_t note) {
    return {NoteEvent::Kind::Other, offset, note, 0.0f};
  }

 private:
  std::vector<NoteEvent> events_;
  std::size_t read_ = 0;
};

}  // namespace zumbak::testing
