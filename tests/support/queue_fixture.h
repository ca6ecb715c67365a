/*
 * Note events are handed out one at a time from a vector this object keeps alive, with two helpers
 * that build events by hand.
 */
#pragma once
// A note queue that owns its events, read out through the core's span queue.

#include <utility>
#include <vector>

#include "lib/plugin/span_note_queue.h"

namespace zumbak::testing {

class VectorQueue final : public NoteQueue {
 public:
  VectorQueue() = default;
  explicit VectorQueue(std::vector<NoteEvent> events)
      : events_(std::move(events)), queue_(events_) {}
  // A copy's queue would still read the original's vector, so copying is ruled out.
  VectorQueue(const VectorQueue&) = delete;
  VectorQueue& operator=(const VectorQueue&) = delete;

  bool next(NoteEvent& event) override { return queue_.next(event); }

  bool empty() const { return queue_.empty(); }

  static NoteEvent note_on(uint32_t offset, uint8_t note, float velocity = 0.5f) {
    return {NoteEvent::Kind::NoteOn, offset, note, velocity};
  }
  static NoteEvent other(uint32_t offset, uint8_t note) {
    return {NoteEvent::Kind::Other, offset, note, 0.0f};
  }

 private:
  std::vector<NoteEvent> events_;
  // Declared after events_ because the constructor builds it over the vector already moved there.
  SpanNoteQueue queue_;
};

}  // namespace zumbak::testing
