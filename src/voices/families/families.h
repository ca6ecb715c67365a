#pragma once

// Every voice kind's sound family, each named beside its kind: the one list
// that the voice record and the pool renderer read. A family's header holds
// its constants, its parts and marks, and its mixing formula; its recipe
// file, the set-up of a trigger and the plain sample. Internal to the voices
// library.

#include <array>
#include <cstddef>
#include <tuple>
#include <utility>

#include "voices/families/bass_drum.h"
#include "voices/families/clap_maracas.h"
#include "voices/families/drum_voice.h"
#include "voices/families/metallic.h"
#include "voices/families/rim_claves.h"
#include "voices/families/snare_drum.h"
#include "voices/families/toms.h"
#include "voices/families/voice_parts.h"

namespace zumbak {

// One entry of the list: the family that plays kind kKind.
template <VoiceKind kKind, class F>
struct KindFamily {
  static constexpr VoiceKind kind = kKind;
  using Family = F;
};

// clang-format off
using Families = std::tuple<
    KindFamily<VoiceKind::BD, BassDrum>,
    KindFamily<VoiceKind::SD, SnareDrum>,
    KindFamily<VoiceKind::LT, TomOrConga>,
    KindFamily<VoiceKind::MT, TomOrConga>,
    KindFamily<VoiceKind::HT, TomOrConga>,
    KindFamily<VoiceKind::LC, TomOrConga>,
    KindFamily<VoiceKind::MC, TomOrConga>,
    KindFamily<VoiceKind::HC, TomOrConga>,
    KindFamily<VoiceKind::RS, RimShot>,
    KindFamily<VoiceKind::CL, Claves>,
    KindFamily<VoiceKind::CP, HandClap>,
    KindFamily<VoiceKind::MA, Maracas>,
    KindFamily<VoiceKind::CB, CowBell>,
    KindFamily<VoiceKind::CY, Cymbal>,
    KindFamily<VoiceKind::OH, HiHat>,
    KindFamily<VoiceKind::CH, HiHat>>;
// clang-format on

namespace families {

// Where kind k sits in the list; kVoiceCount when it is not there once.
template <std::size_t... I>
consteval std::size_t index_of(VoiceKind k, std::index_sequence<I...>) {
  std::size_t at = kVoiceCount;
  std::size_t count = 0;
  ((std::tuple_element_t<I, Families>::kind == k ? (at = I, ++count) : 0), ...);
  return count == 1 ? at : kVoiceCount;
}

consteval std::size_t index_of(VoiceKind k) {
  return index_of(k, std::make_index_sequence<std::tuple_size_v<Families>>{});
}

consteval bool every_kind_once() {
  for (std::size_t k = 0; k < kVoiceCount; ++k)
    if (index_of(static_cast<VoiceKind>(k)) == kVoiceCount) return false;
  return std::tuple_size_v<Families> == kVoiceCount;
}

}  // namespace families

static_assert(families::every_kind_once(), "every voice kind names its family exactly once");

template <VoiceKind kKind>
using FamilyOf = typename std::tuple_element_t<families::index_of(kKind), Families>::Family;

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
  return std::array<Recipe, kVoiceCount>{
      families::recipe<FamilyOf<static_cast<VoiceKind>(I)>>()...};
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
