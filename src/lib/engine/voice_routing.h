#pragma once
// Which voice slot a pattern row or a MIDI note plays, and with which
// instrument's knobs, worked out from the kit table (kit.h). Voice slot k
// always holds VoiceKind k. Instruments (and the knob records of a snapshot)
// are numbered in row order without the accent row.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "lib/params/kit.h"
#include "voices/families/drum_voice.h"
#include "voices/families/metallic.h"

namespace zumbak::routing {

using K = VoiceKind;

constexpr uint8_t slot(K kind) {
  return static_cast<uint8_t>(kind);
}

struct RowVoices {
  uint8_t plain;      // the row's own sound
  uint8_t alternate;  // the sound its alt switch selects
};

// Pattern row (instrument 0..10) to voice slot, by the row's alt flag.
inline constexpr std::array<RowVoices, kInstruments> kRowVoices = [] {
  std::array<RowVoices, kInstruments> rows{};
  for (std::size_t i = 0; i < kInstruments; ++i) {
    const Instrument& r = kKit[i];
    rows[i] = {slot(r.sound.voice), slot(r.alternate ? r.alternate->voice : r.sound.voice)};
  }
  return rows;
}();

// The instrument whose knobs each voice slot plays with: the row that plays
// it, as its own sound or as the alternate.
inline constexpr std::array<uint8_t, kVoiceCount> kKnobRow = [] {
  std::array<uint8_t, kVoiceCount> rows{};
  for (auto& r : rows) r = 0xff;
  for (std::size_t row = 0; row < kRowVoices.size(); ++row) {
    rows[kRowVoices[row].plain] = static_cast<uint8_t>(row);
    rows[kRowVoices[row].alternate] = static_cast<uint8_t>(row);
  }
  return rows;
}();
static_assert(
    [] {
      for (uint8_t r : kKnobRow)
        if (r == 0xff) return false;
      return true;
    }(),
    "every voice is played by a row");

inline constexpr uint8_t kOpenHat = slot(K::OH);
inline constexpr uint8_t kClosedHat = slot(K::CH);
inline constexpr std::size_t kClosedHatInstrument = kKnobRow[kClosedHat];

// The closed hi-hat chokes the open one with this time constant.
inline constexpr float kChokeSeconds = kHiHatTable.choke_s;

struct NoteVoice {
  uint8_t note;
  uint8_t voice;
};

// The sixteen playable MIDI notes, by note number (fixed renders walk it in
// this order). The table does not follow the alt switches: each alternate
// sound has a note of its own.
inline constexpr std::array<NoteVoice, kVoiceCount> kNoteTable = [] {
  std::array<NoteVoice, kVoiceCount> notes{};
  std::size_t n = 0;
  for (const Instrument& r : kKit) {
    notes[n++] = {r.sound.note, slot(r.sound.voice)};
    if (r.alternate) notes[n++] = {r.alternate->note, slot(r.alternate->voice)};
  }
  for (std::size_t i = 1; i < n; ++i) {
    for (std::size_t j = i; j > 0 && notes[j].note < notes[j - 1].note; --j) {
      const NoteVoice t = notes[j];
      notes[j] = notes[j - 1];
      notes[j - 1] = t;
    }
  }
  return notes;
}();

inline constexpr uint8_t kLowestNote = 36;
inline constexpr uint8_t kNoVoice = 0xff;

// Note number - 36 to voice slot, kNoVoice where no sound is mapped.
inline constexpr std::array<uint8_t, 40> kVoiceOfNote = [] {
  std::array<uint8_t, 40> map{};
  for (auto& v : map) v = kNoVoice;
  for (const NoteVoice& n : kNoteTable) map[n.note - kLowestNote] = n.voice;
  return map;
}();

// The voice slot a note plays, or kNoVoice.
constexpr uint8_t voice_of_note(uint8_t note) {
  const int k = note - kLowestNote;
  return (k < 0 || k >= static_cast<int>(kVoiceOfNote.size())) ? kNoVoice : kVoiceOfNote[k];
}

// The mapped notes as a bit mask over note - 36.
inline constexpr uint64_t kNoteMask = [] {
  uint64_t mask = 0;
  for (const NoteVoice& n : kNoteTable) mask |= uint64_t{1} << (n.note - kLowestNote);
  return mask;
}();
static_assert(std::popcount(kNoteMask) == static_cast<int>(kNoteTable.size()),
              "every sound has a note of its own");

}  // namespace zumbak::routing
