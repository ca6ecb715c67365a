/*
 * Lays out notes and other events as one fixed 48-byte record, which is exchanged by index through
 * IEventList. The type field tells which union member holds the data, so it has to be read before
 * the union. sample_offset places the event inside the block, counted from its first sample.
 */
#pragma once
// The events a host queues for a block: notes and the rest.

#include "vst3/abi/base.h"

namespace zumbak::vst3 {

struct NoteOnEvent {
  int16_t channel;
  int16_t pitch;
  float tuning;
  float velocity;  // 0..1
  int32_t length;
  int32_t note_id;
};

// Velocity comes before tuning here but after it in NoteOnEvent: byte 4 is velocity in this struct
// and tuning in the other, so reading a note-off through note_on gives wrong values.
struct NoteOffEvent {
  int16_t channel;
  int16_t pitch;
  float velocity;
  int32_t note_id;
  float tuning;
};

struct DataEvent {
  uint32_t size;
  uint32_t type;
  const uint8_t* bytes;
};

struct PolyPressureEvent {
  int16_t channel;
  int16_t pitch;
  float pressure;
  int32_t note_id;
};

struct Event {
  enum EventFlags : uint16_t { kIsLive = 1 << 0 };
  enum EventTypes : uint16_t {
    kNoteOnEvent = 0,
    kNoteOffEvent = 1,
    kDataEvent = 2,
    kPolyPressureEvent = 3,
    kNoteExpressionValueEvent = 4,
    kNoteExpressionTextEvent = 5,
    kChordEvent = 6,
    kScaleEvent = 7,
    kLegacyMIDICCOutEvent = 65535,
  };

  int32_t bus_index;
  int32_t sample_offset;
  double ppq_position;
  uint16_t flags;
  uint16_t type;
  union {
    NoteOnEvent note_on;
    NoteOffEvent note_off;
    DataEvent data;
    PolyPressureEvent poly_pressure;
    // The widest kinds (note expression text, chord, scale) are not read
    // here; this keeps the union their size.
    unsigned char other[24];
  };
};

class IEventList : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);

  virtual int32_t getEventCount() = 0;
  virtual tresult getEvent(int32_t index, Event& e) = 0;
  virtual tresult addEvent(Event& e) = 0;
};

static_assert(sizeof(NoteOnEvent) == 20);
static_assert(sizeof(NoteOffEvent) == 16);
// The fields before the union end at byte 20; the pointer in DataEvent aligns the union to 8, so
// it starts at 24 and its 24 bytes end at 48.
static_assert(sizeof(Event) == 48);
static_assert(offsetof(Event, ppq_position) == 8);
static_assert(offsetof(Event, type) == 18);
static_assert(offsetof(Event, note_on) == 24);

}  // namespace zumbak::vst3
