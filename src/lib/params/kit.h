#pragma once
// The kit: one row per instrument, in the order of the pattern rows after the
// accent row (kKit[i] is pattern row i + 1). Its knobs, its sound and the
// alternate sound its switch selects, and the MIDI note of each sound.
//
// Everything else that names an instrument is worked out from this table at
// compile time: the row codes (and the texts of `select`), the kit's host
// parameters (kit_controls.h, parameter_table.h), the knob and switch reads
// of a block (block_entry.cpp), the voices of each row and the note table
// (voice_routing.h). The checks at the end hold each row to the voice kinds
// it names.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "voices/families/drum_voice.h"
#include "voices/families/families.h"

namespace zumbak {

// The five knobs of a voice, in the order of their parameters within a row.
enum class Knob : uint8_t { level, tone, decay, snappy, tuning };
inline constexpr std::size_t kKnobCount = 5;

struct KnobInfo {
  std::string_view word;  // in parameter ids and display names
  float default_value;    // of the knob's parameter
  float VoiceKnobs::*field;
};

inline constexpr std::array<KnobInfo, kKnobCount> kKnobInfo = {{
    {"level", 0.8f, &VoiceKnobs::level},
    {"tone", 0.5f, &VoiceKnobs::tone},
    {"decay", 0.5f, &VoiceKnobs::decay},
    {"snappy", 0.5f, &VoiceKnobs::snappy},
    {"tuning", 0.5f, &VoiceKnobs::tuning},
}};

constexpr const KnobInfo& knob_info(Knob k) {
  return kKnobInfo[static_cast<std::size_t>(k)];
}

// Which knobs an instrument has, as bits by Knob.
class KnobSet {
 public:
  constexpr KnobSet(std::initializer_list<Knob> knobs) {
    for (Knob k : knobs) bits_ |= static_cast<uint8_t>(1u << static_cast<unsigned>(k));
  }
  constexpr bool has(Knob k) const { return (bits_ >> static_cast<unsigned>(k)) & 1u; }

 private:
  uint8_t bits_ = 0;
};

// One sound of the kit: its voice, its code (the voice kind's), the name the
// panel and hosts show, and the MIDI note that plays it.
struct KitSound {
  VoiceKind voice;
  std::string_view code;
  std::string_view name;
  uint8_t note;
};

struct Instrument {
  KitSound sound;
  KnobSet knobs;
  std::optional<KitSound> alternate;  // what the row's `_alt` switch selects
};

// clang-format off
inline constexpr std::array<Instrument, 11> kKit = {{
    {{VoiceKind::BD, "BD", "BASS DRUM",  36}, {Knob::level, Knob::tone, Knob::decay},  std::nullopt},
    {{VoiceKind::SD, "SD", "SNARE DRUM", 38}, {Knob::level, Knob::tone, Knob::snappy}, std::nullopt},
    {{VoiceKind::LT, "LT", "LOW TOM",    41}, {Knob::level, Knob::tuning}, KitSound{VoiceKind::LC, "LC", "LOW CONGA", 62}},
    {{VoiceKind::MT, "MT", "MID TOM",    45}, {Knob::level, Knob::tuning}, KitSound{VoiceKind::MC, "MC", "MID CONGA", 63}},
    {{VoiceKind::HT, "HT", "HI TOM",     48}, {Knob::level, Knob::tuning}, KitSound{VoiceKind::HC, "HC", "HI CONGA",  64}},
    {{VoiceKind::RS, "RS", "RIM SHOT",   37}, {Knob::level},               KitSound{VoiceKind::CL, "CL", "CLAVES",    75}},
    {{VoiceKind::CP, "CP", "HAND CLAP",  39}, {Knob::level},               KitSound{VoiceKind::MA, "MA", "MARACAS",   70}},
    {{VoiceKind::CB, "CB", "COW BELL",   56}, {Knob::level},                            std::nullopt},
    {{VoiceKind::CY, "CY", "CYMBAL",     49}, {Knob::level, Knob::tone, Knob::decay},  std::nullopt},
    {{VoiceKind::OH, "OH", "OPEN HIHAT", 46}, {Knob::level, Knob::decay},               std::nullopt},
    {{VoiceKind::CH, "CH", "CLSD HIHAT", 42}, {Knob::level},                            std::nullopt},
}};
// clang-format on

inline constexpr std::size_t kInstruments = kKit.size();

// The pattern rows: the accent row first, then one per instrument.
inline constexpr std::size_t kAccentRow = 0;
inline constexpr std::size_t kPatternRows = kInstruments + 1;

// The row codes in row order; also the texts `select` shows.
inline constexpr std::array<std::string_view, kPatternRows> kRowCodes = [] {
  std::array<std::string_view, kPatternRows> codes{"AC"};
  for (std::size_t i = 0; i < kInstruments; ++i) codes[i + 1] = kKit[i].sound.code;
  return codes;
}();

// Every sound of the kit (plain and alternate) in row order, for walking.
inline constexpr std::size_t kKitSounds = [] {
  std::size_t n = 0;
  for (const Instrument& r : kKit) n += r.alternate ? 2 : 1;
  return n;
}();

namespace kit_checks {

// Calls `visit` with every sound of the kit: each row's, then its alternate.
template <typename Visit>
constexpr void for_each_sound(Visit visit) {
  for (const Instrument& r : kKit) {
    visit(r.sound);
    if (r.alternate) visit(*r.alternate);
  }
}

constexpr bool sounds_name_their_voices() {
  bool named = true;
  for_each_sound([&](const KitSound& s) { named = named && s.code == voice_code(s.voice); });
  return named;
}

constexpr bool every_voice_once() {
  unsigned seen = 0;
  bool once = true;
  for_each_sound([&](const KitSound& s) {
    const unsigned bit = 1u << static_cast<unsigned>(s.voice);
    once = once && (seen & bit) == 0;
    seen |= bit;
  });
  return once && seen == (1u << kVoiceCount) - 1u;
}

constexpr bool notes_distinct() {
  uint64_t seen = 0;
  bool distinct = true;
  for_each_sound([&](const KitSound& s) {
    if (s.note < 36 || s.note > 75) {
      distinct = false;
      return;
    }
    const uint64_t bit = uint64_t{1} << (s.note - 36);
    distinct = distinct && (seen & bit) == 0;
    seen |= bit;
  });
  return distinct;
}

constexpr bool every_row_has_a_level() {
  for (const Instrument& r : kKit)
    if (!r.knobs.has(Knob::level)) return false;
  return true;
}

}  // namespace kit_checks

static_assert(kit_checks::sounds_name_their_voices(),
              "a kit row's code is the code of the voice kind it names (families.h)");
static_assert(kit_checks::every_voice_once(), "every voice kind is played by exactly one kit row");
static_assert(kit_checks::notes_distinct(), "each sound has its own MIDI note, from 36 to 75");
static_assert(kit_checks::every_row_has_a_level(), "every instrument has a level knob");
static_assert(kKitSounds == kVoiceCount);

}  // namespace zumbak
