#pragma once

// Every voice kind's sound family, in the order of VoiceKind: the one list
// that the voice record and the pool renderer read. A family's header holds
// its constants, its parts and marks, and its mixing formula; its recipe
// file, the set-up of a trigger and the plain sample. Internal to the voices
// library.

#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

#include "voices/bass_drum.h"
#include "voices/clap_maracas.h"
#include "voices/drum_voice.h"
#include "voices/metallic.h"
#include "voices/rim_claves.h"
#include "voices/snare_drum.h"
#include "voices/toms.h"
#include "voices/voice_parts.h"

namespace zumbak {

using Families =
    std::tuple<BassDrum, SnareDrum, TomOrConga, TomOrConga, TomOrConga, TomOrConga, TomOrConga,
               TomOrConga, RimShot, Claves, HandClap, Maracas, CowBell, Cymbal, HiHat, HiHat>;
static_assert(std::tuple_size_v<Families> == kVoiceCount, "every kind has its family");

template <VoiceKind kKind>
using FamilyOf = std::tuple_element_t<static_cast<std::size_t>(kKind), Families>;

// What the voice record calls of a family.
struct Recipe {
  // Runs after the shared trigger steps (position, level, phases and the
  // three envelopes reset); sets what the recipe uses, length last.
  void (*set_up)(DrumVoice& voice, const VoiceKnobs& knobs);
  // The sample at voice.position, stepping the parts it reads; the record
  // runs the marks before it, then counts the position and runs the
  // completion test.
  float (*sample)(DrumVoice& voice);
  // What changes at mark m, before the sample there; null for a family
  // whose marks change nothing in the record.
  void (*at_mark)(DrumVoice& voice, int m);
  VoiceParts parts;
};

namespace families {
template <class F>
constexpr Recipe recipe() {
  if constexpr (requires { &F::at_mark; }) {
    return {&F::set_up, &F::sample, &F::at_mark, F::parts};
  } else {
    return {&F::set_up, &F::sample, nullptr, F::parts};
  }
}
}  // namespace families

// Each kind's recipe, by slot.
inline constexpr std::array<Recipe, kVoiceCount> kRecipes =
    []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<Recipe, kVoiceCount>{families::recipe<std::tuple_element_t<I, Families>>()...};
}
(std::make_index_sequence<kVoiceCount>{});

// Each kind's parts, by slot.
inline constexpr std::array<VoiceParts, kVoiceCount> kPartsOf = [] {
  std::array<VoiceParts, kVoiceCount> parts{};
  for (std::size_t i = 0; i < kVoiceCount; ++i) parts[i] = kRecipes[i].parts;
  return parts;
}();

static_assert(
    [] {
      for (const VoiceParts& p : kPartsOf) {
        if ((p.sections > 0) != (p.source != FilterSource::none) || p.sections > 3 || p.sines > 2 ||
            p.segments > 3 || p.marks > 3)
          return false;
        if ((p.squares > 0) != (p.source == FilterSource::square_bank) || p.squares > 6)
          return false;
        if (p.source_until >= p.marks || p.waiting_segment >= p.segments) return false;
        if (p.waiting_segment >= 0 && p.marks == 0) return false;
        for (int m = 1; m < p.marks; ++m)
          if (!(p.marks_s[m - 1] < p.marks_s[m])) return false;
      }
      return true;
    }(),
    "a family's parts fit the voice record: filter sections have a source, a bank has "
    "squares, marks come in order and what waits for one has it");

}  // namespace zumbak
