/*
 * Turns the host's list into NoteEvents one call at a time. ClapNoteQueue steps through the list
 * by index, and note_event_from_clap picks a converter by event type. A converter that finds no
 * playable note-on returns its NoteEvent as default-made.
 */
#include "clap/note_events.h"

namespace zumbak {

namespace {

constexpr uint8_t kMidiNoteOn = 0x90;

NoteEvent clap_note_on(const clap::EventNote& e) {
  NoteEvent out;
  if (e.key < 0 || e.key > 127) return out;  // a wildcard key plays nothing
  out.kind = NoteEvent::Kind::NoteOn;
  out.offset = e.header.time;
  out.note = static_cast<uint8_t>(e.key);
  out.velocity = static_cast<float>(e.velocity);
  return out;
}

NoteEvent midi_note_on(const clap::EventMidi& e) {
  NoteEvent out;
  // The mask drops the channel in the low four bits: 0x93 becomes 0x90, so notes on every channel
  // play.
  const uint8_t status = e.data[0] & 0xf0;
  const uint8_t note = e.data[1];
  const uint8_t velocity = e.data[2];
  if (status != kMidiNoteOn || note > 127 || velocity == 0 || velocity > 127) return out;
  out.kind = NoteEvent::Kind::NoteOn;
  out.offset = e.header.time;
  out.note = note;
  out.velocity = static_cast<float>(velocity) / 127.0f;
  return out;
}

}  // namespace

NoteEvent note_event_from_clap(const clap::EventHeader& header) {
  if (header.space_id != clap::kCoreEventSpaceId) return {};
  // The size is checked before the cast, so the converter reads only fields the event says it has.
  if (header.type == clap::kEventNoteOn && header.size >= sizeof(clap::EventNote)) {
    return clap_note_on(reinterpret_cast<const clap::EventNote&>(header));
  }
  if (header.type == clap::kEventMidi && header.size >= sizeof(clap::EventMidi)) {
    return midi_note_on(reinterpret_cast<const clap::EventMidi&>(header));
  }
  return {};
}

ClapNoteQueue::ClapNoteQueue(const clap::InputEvents* events) : events_(events) {
  // Without a usable list size_ stays 0, and next returns false before it touches events_.
  if (events_ != nullptr && events_->size != nullptr && events_->get != nullptr) {
    size_ = events_->size(events_);
  }
}

bool ClapNoteQueue::next(NoteEvent& event) {
  if (index_ >= size_) return false;
  const clap::EventHeader* header = events_->get(events_, index_++);
  if (header == nullptr) {
    // Moving the index to the end makes this final: later calls do not ask the list again.
    index_ = size_;  // no event where the size says: the size is wrong
    return false;
  }
  event = note_event_from_clap(*header);
  return true;
}

}  // namespace zumbak
