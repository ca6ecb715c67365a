/*
 * Keeps each event as raw bytes and serves them through a C-style table of callbacks that find
 * their list through ctx. The typed helpers fill an event struct and its header, then pass it to
 * add, which copies it. Nothing sorts by time, so a test must add events in the order the plug-in
 * should meet them.
 */
#include "support/clap/event_list.h"

#include <cstring>

namespace zumbak::testing {

clap::EventHeader event_header(uint16_t type, uint32_t size, uint32_t time) {
  return {size, time, clap::kCoreEventSpaceId, type, 0};
}

EventList::EventList() {
  input_.ctx = this;
  input_.size = [](const clap::InputEvents* list) {
    return static_cast<uint32_t>(static_cast<const EventList*>(list->ctx)->events_.size());
  };
  input_.get = [](const clap::InputEvents* list, uint32_t index) -> const clap::EventHeader* {
    const auto* self = static_cast<const EventList*>(list->ctx);
    // An index past the end gives null instead of reading outside the vector.
    if (index >= self->events_.size()) return nullptr;
    return reinterpret_cast<const clap::EventHeader*>(self->events_[index].data());
  };
}

// Delegates so that the copy's ctx points at itself; copying input_ as well would leave it serving
// the other list's events.
EventList::EventList(const EventList& other) : EventList() {
  events_ = other.events_;
}

void EventList::add_bytes(const void* event, std::size_t size) {
  // Each event in storage of its own; the allocator aligns it for any field.
  const auto* first = static_cast<const unsigned char*>(event);
  // Growing the outer vector moves the inner ones without moving their bytes, so event pointers
  // already handed out stay valid.
  events_.emplace_back(first, first + size);
}

void EventList::note_on(uint32_t time, int16_t key, double velocity, int16_t channel) {
  clap::EventNote e{};
  e.header = event_header(clap::kEventNoteOn, sizeof e, time);
  e.note_id = -1;
  e.port_index = 0;
  e.channel = channel;
  e.key = key;
  e.velocity = velocity;
  add(e);
}

void EventList::note_off(uint32_t time, int16_t key, double velocity) {
  clap::EventNote e{};
  e.header = event_header(clap::kEventNoteOff, sizeof e, time);
  // The port and channel keep the zeros from e{}, which matches note_on's default channel.
  e.note_id = -1;
  e.key = key;
  e.velocity = velocity;
  add(e);
}

void EventList::midi(uint32_t time, uint8_t status, uint8_t data1, uint8_t data2) {
  clap::EventMidi e{};
  e.header = event_header(clap::kEventMidi, sizeof e, time);
  e.port_index = 0;
  e.data[0] = status;
  e.data[1] = data1;
  e.data[2] = data2;
  add(e);
}

namespace {

// A parameter event of the given type addressed to the parameter as a whole.
template <typename Event>
Event param_event(uint16_t type, uint32_t time, clap::Id id) {
  Event e{};
  // The size is that of the whole event, not just its header, and so equals the number of bytes
  // add stores.
  e.header = event_header(type, sizeof e, time);
  e.param_id = id;
  // In CLAP, -1 in these fields is a wildcard, so the event isn't tied to one note, port, channel
  // or key.
  e.note_id = -1;
  e.port_index = -1;
  e.channel = -1;
  e.key = -1;
  return e;
}

}  // namespace

void EventList::param_value(uint32_t time, clap::Id id, double value) {
  auto e = param_event<clap::EventParamValue>(clap::kEventParamValue, time, id);
  e.value = value;
  add(e);
}

void EventList::param_mod(uint32_t time, clap::Id id, double amount) {
  auto e = param_event<clap::EventParamMod>(clap::kEventParamMod, time, id);
  e.amount = amount;
  add(e);
}

}  // namespace zumbak::testing
