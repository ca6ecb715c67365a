#pragma once
// Which voice slot a pattern row or a MIDI note plays, and with which
// instrument's knobs. Voice slot k always holds VoiceKind k:
//   0 BD, 1 SD, 2 LT, 3 MT, 4 HT, 5 LC, 6 MC, 7 HC,
//   8 RS, 9 CL, 10 CP, 11 MA, 12 CB, 13 CY, 14 OH, 15 CH.
// Instruments (and the knob records of a snapshot) are numbered in row order
// without the accent row: 0 BD, 1 SD, 2 LT, 3 MT, 4 HT, 5 RS, 6 CP, 7 CB,
// 8 CY, 9 OH, 10 CH.

#include <array>
#include <cstddef>
#include <cstdint>

#include "voices/metallic.h"

namespace zumbak::routing {

inline constexpr uint8_t kOpenHat = 14;
inline constexpr uint8_t kClosedHat = 15;
inline constexpr std::size_t kClosedHatInstrument = 10;

// The closed hi-hat chokes the open one with this time constant.
inline constexpr float kChokeSeconds = kHiHatTable.choke_s;

struct RowVoices {
  uint8_t plain;      // the row's own sound
  uint8_t alternate;  // the sound its alt switch selects
};

// Pattern row (instrument 0..10) to voice slot, by the row's alt flag.
inline constexpr std::array<RowVoices, 11> kRowVoices = {{
    {0, 0},    // BD
    {1, 1},    // SD
    {2, 5},    // LT / low conga
    {3, 6},    // MT / mid conga
    {4, 7},    // HT / hi conga
    {8, 9},    // RS / claves
    {10, 11},  // CP / maracas
    {12, 12},  // CB
    {13, 13},  // CY
    {14, 14},  // OH
    {15, 15},  // CH
}};

// The instrument whose knobs each voice slot plays with: an alternate sound
// uses its instrument's row.
inline constexpr std::array<uint8_t, 16> kKnobRow = {0, 1, 2, 3, 4, 2, 3, 4,
                                                     5, 5, 6, 6, 7, 8, 9, 10};

struct NoteVoice {
  uint8_t note;
  uint8_t voice;
};

// The sixteen playable MIDI notes. The table does not follow the alt
// switches: each alternate sound has a note of its own.
inline constexpr std::array<NoteVoice, 16> kNoteTable = {{
    {36, 0},   // bass drum
    {37, 8},   // rim shot
    {38, 1},   // snare drum
    {39, 10},  // hand clap
    {41, 2},   // low tom
    {42, 15},  // closed hi-hat
    {45, 3},   // mid tom
    {46, 14},  // open hi-hat
    {48, 4},   // hi tom
    {49, 13},  // cymbal
    {56, 12},  // cow bell
    {62, 5},   // low conga
    {63, 6},   // mid conga
    {64, 7},   // hi conga
    {70, 11},  // maracas
    {75, 9},   // claves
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
