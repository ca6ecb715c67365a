#pragma once
// Events between host and plug-in. Every event starts with an EventHeader
// that gives its size in bytes, its sample offset inside the block, its space
// (0 is the core space, where the types below live) and its type. An event is
// one contiguous block that may be copied by its size.

#include "clap/abi/basics.h"

namespace zumbak::clap {

struct EventHeader {
  uint32_t size;  // of the whole event, this header included
  uint32_t time;  // sample offset from the first sample of the block
  uint16_t space_id;
  uint16_t type;
  uint32_t flags;
};

inline constexpr uint16_t kCoreEventSpaceId = 0;

// EventHeader::flags
inline constexpr uint32_t kEventIsLive = 1u << 0;
inline constexpr uint32_t kEventDontRecord = 1u << 1;

// EventHeader::type in the core space.
inline constexpr uint16_t kEventNoteOn = 0;
inline constexpr uint16_t kEventNoteOff = 1;
inline constexpr uint16_t kEventNoteChoke = 2;
inline constexpr uint16_t kEventNoteEnd = 3;
inline constexpr uint16_t kEventNoteExpression = 4;
inline constexpr uint16_t kEventParamValue = 5;
inline constexpr uint16_t kEventParamMod = 6;
inline constexpr uint16_t kEventParamGestureBegin = 7;
inline constexpr uint16_t kEventParamGestureEnd = 8;
inline constexpr uint16_t kEventTransport = 9;
inline constexpr uint16_t kEventMidi = 10;
inline constexpr uint16_t kEventMidiSysex = 11;
inline constexpr uint16_t kEventMidi2 = 12;

// Note on, off, choke and end (the CLAP note dialect). A value of -1 in
// note_id, port_index, channel or key is a wildcard; a note-on names a port,
// a channel and a key. A note-on with velocity 0 is still a note-on.
struct EventNote {
  EventHeader header;
  int32_t note_id;
  int16_t port_index;
  int16_t channel;  // 0..15
  int16_t key;      // 0..127, 60 is middle C
  double velocity;  // 0..1
};

inline constexpr int32_t kNoteExpressionVolume = 0;
inline constexpr int32_t kNoteExpressionPan = 1;
inline constexpr int32_t kNoteExpressionTuning = 2;
inline constexpr int32_t kNoteExpressionVibrato = 3;
inline constexpr int32_t kNoteExpressionExpression = 4;
inline constexpr int32_t kNoteExpressionBrightness = 5;
inline constexpr int32_t kNoteExpressionPressure = 6;

struct EventNoteExpression {
  EventHeader header;
  int32_t expression_id;
  int32_t note_id;
  int16_t port_index;
  int16_t channel;
  int16_t key;
  double value;
};

// A parameter's new value, in the plain units of its info's range.
struct EventParamValue {
  EventHeader header;
  Id param_id;
  void* cookie;  // the info's cookie, or null
  int32_t note_id;
  int16_t port_index;
  int16_t channel;
  int16_t key;
  double value;
};

// A parameter's modulation amount: the value heard is the value plus this.
struct EventParamMod {
  EventHeader header;
  Id param_id;
  void* cookie;
  int32_t note_id;
  int16_t port_index;
  int16_t channel;
  int16_t key;
  double amount;
};

struct EventParamGesture {
  EventHeader header;
  Id param_id;
};

// EventTransport::flags
inline constexpr uint32_t kTransportHasTempo = 1u << 0;
inline constexpr uint32_t kTransportHasBeatsTimeline = 1u << 1;
inline constexpr uint32_t kTransportHasSecondsTimeline = 1u << 2;
inline constexpr uint32_t kTransportHasTimeSignature = 1u << 3;
inline constexpr uint32_t kTransportIsPlaying = 1u << 4;
inline constexpr uint32_t kTransportIsRecording = 1u << 5;
inline constexpr uint32_t kTransportIsLoopActive = 1u << 6;
inline constexpr uint32_t kTransportIsWithinPreRoll = 1u << 7;

// The transport at the first sample of a block (or at the event's time when
// it arrives as an event). Fields count only where the flags say so.
struct EventTransport {
  EventHeader header;
  uint32_t flags;
  BeatTime song_pos_beats;
  SecTime song_pos_seconds;
  double tempo;      // beats per minute
  double tempo_inc;  // per sample, until the next transport event
  BeatTime loop_start_beats;
  BeatTime loop_end_beats;
  SecTime loop_start_seconds;
  SecTime loop_end_seconds;
  BeatTime bar_start;
  int32_t bar_number;
  uint16_t tsig_num;
  uint16_t tsig_denom;
};

// A raw MIDI 1.0 message of up to three bytes (the MIDI note dialect).
struct EventMidi {
  EventHeader header;
  uint16_t port_index;
  uint8_t data[3];
};

struct EventMidiSysex {
  EventHeader header;
  uint16_t port_index;
  const uint8_t* buffer;  // valid during the call that delivers it
  uint32_t size;
};

struct EventMidi2 {
  EventHeader header;
  uint16_t port_index;
  uint32_t data[4];
};

// The events of one call, sorted by time. The list owns them.
struct InputEvents {
  void* ctx;
  uint32_t (*size)(const InputEvents* list);
  const EventHeader* (*get)(const InputEvents* list, uint32_t index);
};

// The host copies what is pushed; false when it could not take the event.
struct OutputEvents {
  void* ctx;
  bool (*try_push)(const OutputEvents* list, const EventHeader* event);
};

#if defined(__LP64__)
static_assert(sizeof(EventHeader) == 16);
static_assert(offsetof(EventHeader, space_id) == 8 && offsetof(EventHeader, type) == 10);
static_assert(offsetof(EventHeader, flags) == 12);
static_assert(sizeof(EventNote) == 40);
static_assert(offsetof(EventNote, note_id) == 16 && offsetof(EventNote, key) == 24);
static_assert(offsetof(EventNote, velocity) == 32);
static_assert(sizeof(EventNoteExpression) == 40);
static_assert(offsetof(EventNoteExpression, value) == 32);
static_assert(sizeof(EventParamValue) == 56);
static_assert(offsetof(EventParamValue, cookie) == 24);
static_assert(offsetof(EventParamValue, note_id) == 32);
static_assert(offsetof(EventParamValue, value) == 48);
static_assert(sizeof(EventParamMod) == 56 && offsetof(EventParamMod, amount) == 48);
static_assert(sizeof(EventParamGesture) == 20);
static_assert(sizeof(EventTransport) == 104);
static_assert(offsetof(EventTransport, song_pos_beats) == 24);
static_assert(offsetof(EventTransport, tempo) == 40);
static_assert(offsetof(EventTransport, loop_start_beats) == 56);
static_assert(offsetof(EventTransport, loop_start_seconds) == 72);
static_assert(offsetof(EventTransport, bar_start) == 88);
static_assert(offsetof(EventTransport, bar_number) == 96);
static_assert(offsetof(EventTransport, tsig_denom) == 102);
static_assert(sizeof(EventMidi) == 24 && offsetof(EventMidi, data) == 18);
static_assert(sizeof(EventMidiSysex) == 40 && offsetof(EventMidiSysex, size) == 32);
static_assert(sizeof(EventMidi2) == 36 && offsetof(EventMidi2, data) == 20);
static_assert(sizeof(InputEvents) == 24 && sizeof(OutputEvents) == 16);
#endif

}  // namespace zumbak::clap
