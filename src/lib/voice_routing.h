#pragma once
// Which voice slot a pattern row or a MIDI note plays, and with which
// instrument's knobs. Voice slot k always holds VoiceKind k.
// Instruments (and the knob records of a snapshot) are numbered in row order
// without the accent row: 0 BD, 1 SD, 2 LT, 3 MT, 4 HT, 5 RS, 6 CP, 7 CB,
// 8 CY, 9 OH, 10 CH.

#include <array>
#include <cstddef>
#include <cstdint>

#include "voices/drum_voice.h"
#include "voices/metallic.h"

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
inline constexpr std::array<RowVoices, 11> kRowVoices = {{
    {slot(K::BD), slot(K::BD)},
    {slot(K::SD), slot(K::SD)},
    {slot(K::LT), slot(K::LC)},
    {slot(K::MT), slot(K::MC)},
    {slot(K::HT), slot(K::HC)},
    {slot(K::RS), slot(K::CL)},
    {slot(K::CP), slot(K::MA)},
    {slot(K::CB), slot(K::CB)},
    {slot(K::CY), slot(K::CY)},
    {slot(K::OH), slot(K::OH)},
    {slot(K::CH), slot(K::CH)},
}};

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

// The sixteen playable MIDI notes. The table does not follow the alt
// switches: each alternate sound has a note of its own.
inline constexpr std::array<NoteVoice, 16> kNoteTable = {{
    {36, slot(K::BD)},
    {37, slot(K::RS)},
    {38, slot(K::SD)},
    {39, slot(K::CP)},
    {41, slot(K::LT)},
    {42, slot(K::CH)},
    {45, slot(K::MT)},
    {46, slot(K::OH)},
    {48, slot(K::HT)},
    {49, slot(K::CY)},
    {56, slot(K::CB)},
    {62, slot(K::LC)},
    {63, slot(K::MC)},
    {64, slot(K::HC)},
    {70, slot(K::MA)},
    {75, slot(K::CL)},
}};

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
static_assert(kNoteMask == 567406507631ull);

}  // namespace zumbak::routing
