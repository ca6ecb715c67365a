#pragma once

// The list of the voice kinds: each kind's code and sound family, in the
// order the pool renderer lays them out; the one list that the voice record,
// the pool renderer and the kit table read. A family's header holds
// its constants, its parts and marks, and its mixing formula; its recipe
// file, the set-up of a trigger and the plain sample. Internal to the voices
// library.

#include <array>
#include <cstddef>
#include <string_view>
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

// A voice kind's two-letter code, held as a template argument.
struct VoiceCode {
  char text[3];
  consteval VoiceCode(const char (&code)[3]) : text{code[0], code[1], '\0'} {}
};

// One entry of the list: kind kKind, its code, and the family that plays it.
template <VoiceKind kKind, VoiceCode kCode, class F>
struct KindFamily {
  static constexpr VoiceKind kind = kKind;
  static constexpr const char* code = kCode.text;
  using Family = F;
};

// The voice kinds, from the most often heard together to the least: the pool
// renderer lays out its lanes in this order (pool_lanes.h), so that the
// voices of a common pattern share the first vectors and its passes can
// leave the others' vectors alone. Each kind's code is its enumerator's
// name; the kit table (kit.h) names every kind once, by this code.
// clang-format off
using Families = std::tuple<
    KindFamily<VoiceKind::BD, "BD", BassDrum>,
    KindFamily<VoiceKind::SD, "SD", SnareDrum>,
    KindFamily<VoiceKind::CP, "CP", HandClap>,
    KindFamily<VoiceKind::MA, "MA", Maracas>,
    KindFamily<VoiceKind::CB, "CB", CowBell>,
    KindFamily<VoiceKind::CY, "CY", Cymbal>,
    KindFamily<VoiceKind::OH, "OH", HiHat>,
    KindFamily<VoiceKind::CH, "CH", HiHat>,
    KindFamily<VoiceKind::RS, "RS", RimShot>,
    KindFamily<VoiceKind::CL, "CL", Claves>,
    KindFamily<VoiceKind::LT, "LT", TomOrConga>,
    KindFamily<VoiceKind::MT, "MT", TomOrConga>,
    KindFamily<VoiceKind::HT, "HT", TomOrConga>,
    KindFamily<VoiceKind::LC, "LC", TomOrConga>,
    KindFamily<VoiceKind::MC, "MC", TomOrConga>,
    KindFamily<VoiceKind::HC, "HC", TomOrConga>>;
// clang-format on

namespace families {

template <std::size_t I>
using Entry = std::tuple_element_t<I, Families>;
inline constexpr std::size_t kListed = std::tuple_size_v<Families>;

// Where kind k sits in the list; kVoiceCount when it is not there once.
template <std::size_t... I>
consteval std::size_t index_of(VoiceKind k, std::index_sequence<I...>) {
  std::size_t at = kVoiceCount;
  std::size_t count = 0;
  ((Entry<I>::kind == k ? (at = I, ++count) : 0), ...);
  return count == 1 ? at : kVoiceCount;
}

consteval std::size_t index_of(VoiceKind k) {
  return index_of(k, std::make_index_sequence<kListed>{});
}

consteval bool every_kind_once() {
  for (std::size_t k = 0; k < kVoiceCount; ++k)
    if (index_of(static_cast<VoiceKind>(k)) == kVoiceCount) return false;
  return kListed == kVoiceCount;
}

consteval bool codes_distinct() {
  constexpr auto codes = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, kListed>{Entry<I>::code...};
  }
  (std::make_index_sequence<kListed>{});
  for (std::size_t i = 0; i < kListed; ++i) {
    if (codes[i].size() != 2) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (codes[i] == codes[j]) return false;
  }
  return true;
}

}  // namespace families

static_assert(families::every_kind_once(),
              "every voice kind is listed exactly once, and nothing else is (kVoiceCount)");
static_assert(families::codes_distinct(), "every voice kind has a two-letter code of its own");

// Each kind's code, by slot.
inline constexpr std::array<const char*, kVoiceCount> kVoiceCodes =
    []<std::size_t... I>(std::index_sequence<I...>) {
  std::array<const char*, kVoiceCount> codes{};
  ((codes[static_cast<std::size_t>(families::Entry<I>::kind)] = families::Entry<I>::code), ...);
  return codes;
}
(std::make_index_sequence<families::kListed>{});

constexpr const char* voice_code(VoiceKind kind) {
  return kVoiceCodes[static_cast<std::size_t>(kind)];
}

// The kinds in the order of the list.
inline constexpr std::array<VoiceKind, kVoiceCount> kListedKinds =
    []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<VoiceKind, kVoiceCount>{families::Entry<I>::kind...};
}
(std::make_index_sequence<families::kListed>{});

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
