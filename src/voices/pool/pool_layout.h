#pragma once

// The pool's lane layout a voice at a time, worked out at compile time from
// the tables of pool_lanes.h: which lanes and vectors hold each voice's
// parts, and the small helpers the loading, the storing and the passes share.
// Internal to the pool renderer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "voices/dsp/lanes.h"
#include "voices/families/drum_voice.h"
#include "voices/pool/pool_lanes.h"

namespace zumbak::pool {

constexpr uint32_t kNever = UINT32_MAX;

constexpr std::size_t slot(K kind) {
  return static_cast<std::size_t>(kind);
}
constexpr uint32_t bit(K kind) {
  return 1u << slot(kind);
}

// Lane l of a row of vectors.
inline float get(const f32v* vectors, int lane) {
  return reinterpret_cast<const float*>(vectors)[lane];
}
inline void set(f32v* vectors, int lane, float x) {
  reinterpret_cast<float*>(vectors)[lane] = x;
}

template <class Voice>
auto& segment_of(Voice& v, int segment) {
  return segment == 0 ? v.env_a : segment == 1 ? v.env_b : v.env_c;
}

template <class Voice>
auto& section_of(Voice& v, int section) {
  return section == 1 ? v.filter_1 : section == 2 ? v.filter_2 : v.filter_3;
}

// The envelope lane of each voice's env_a, env_b, env_c; -1 where the recipe
// leaves the segment alone.
constexpr std::array<std::array<int, 3>, kVoiceCount> kSegmentLanes = [] {
  std::array<std::array<int, 3>, kVoiceCount> lanes{};
  for (auto& l : lanes) l = {-1, -1, -1};
  for (std::size_t l = 0; l < kEnvelopeLanes.size(); ++l)
    lanes[slot(kEnvelopeLanes[l].voice)][kEnvelopeLanes[l].segment] = static_cast<int>(l);
  return lanes;
}();

// The lane of each voice's sines, by phase, and of its filter sections, by
// section number less one; -1 where it has none.
constexpr std::array<std::array<int, 2>, kVoiceCount> kSineLaneOf = [] {
  std::array<std::array<int, 2>, kVoiceCount> lanes{};
  for (auto& l : lanes) l = {-1, -1};
  for (std::size_t l = 0; l < kSineLanes.size(); ++l)
    lanes[slot(kSineLanes[l].voice)][kSineLanes[l].phase] = static_cast<int>(l);
  return lanes;
}();
constexpr std::array<std::array<int, 3>, kVoiceCount> kSectionLaneOf = [] {
  std::array<std::array<int, 3>, kVoiceCount> lanes{};
  for (auto& l : lanes) l = {-1, -1, -1};
  for (const FilterLane& f : kFirstFilterLanes) lanes[slot(f.voice)][0] = f.lane;
  for (const FilterLane& f : kSecondFilterLanes) lanes[slot(f.voice)][f.section - 1] = f.lane;
  return lanes;
}();

// Where each voice's entries stand in a lane table, so that loading and
// storing visit only the voices that sound: up to four per voice, -1 after
// the last.
template <class Table>
constexpr std::array<std::array<int8_t, 4>, kVoiceCount> entries_by_voice(const Table& table) {
  std::array<std::array<int8_t, 4>, kVoiceCount> out{};
  for (auto& entries : out) entries = {-1, -1, -1, -1};
  for (std::size_t l = 0; l < table.size(); ++l) {
    for (int8_t& e : out[slot(table[l].voice)]) {
      if (e < 0) {
        e = static_cast<int8_t>(l);
        break;
      }
    }
  }
  return out;
}

constexpr auto kEnvelopeEntries = entries_by_voice(kEnvelopeLanes);
constexpr auto kSineEntries = entries_by_voice(kSineLanes);
constexpr auto kFirstFilterEntries = entries_by_voice(kFirstFilterLanes);
constexpr auto kSecondFilterEntries = entries_by_voice(kSecondFilterLanes);

// The vectors that hold a voice's lanes of one table, a bit per vector.
template <class Table, class LaneOf>
constexpr std::array<unsigned, kVoiceCount> vectors_by_voice(const Table& table, LaneOf lane_of) {
  std::array<unsigned, kVoiceCount> out{};
  for (std::size_t l = 0; l < table.size(); ++l)
    out[slot(table[l].voice)] |= 1u << (lane_of(table[l], l) / kLaneWidth);
  return out;
}
constexpr auto kLaneIndex = [](const auto&, std::size_t l) { return static_cast<int>(l); };
constexpr auto kFilterLane = [](const FilterLane& f, std::size_t) {
  return static_cast<int>(f.lane);
};
constexpr auto kEnvelopeVectorsOf = vectors_by_voice(kEnvelopeLanes, kLaneIndex);
constexpr auto kSineVectorsOf = vectors_by_voice(kSineLanes, kLaneIndex);
constexpr auto kFirstVectorsOf = vectors_by_voice(kFirstFilterLanes, kFilterLane);
constexpr auto kSecondVectorsOf = vectors_by_voice(kSecondFilterLanes, kFilterLane);

// The noise lane of each voice; -1 for a voice without noise.
constexpr std::array<int, kVoiceCount> kNoiseLaneOf = [] {
  std::array<int, kVoiceCount> lanes{};
  for (auto& l : lanes) l = -1;
  for (std::size_t l = 0; l < kNoiseLanes.size(); ++l)
    lanes[slot(kNoiseLanes[l])] = static_cast<int>(l);
  return lanes;
}();

constexpr uint32_t kSineVoices = [] {
  uint32_t bits = 0;
  for (const SineLane& lane : kSineLanes) bits |= bit(lane.voice);
  return bits;
}();

constexpr uint32_t kNoiseVoices = [] {
  uint32_t bits = 0;
  for (K voice : kNoiseLanes) bits |= bit(voice);
  return bits;
}();

// Calls f(i) for every bit i set in bits, lowest first.
template <class F>
[[gnu::always_inline]] inline void for_each_bit(uint32_t bits, F f) {
  for (; bits != 0; bits &= bits - 1) f(static_cast<std::size_t>(__builtin_ctz(bits)));
}

// Calls f(i) for every slot i set in bits, in slot order.
template <class F>
[[gnu::always_inline]] inline void for_each_voice(uint32_t bits, F f) {
  for_each_bit(bits, f);
}

// The voices whose parts include one kind of thing, a bit per slot.
template <class Has>
constexpr uint32_t voices_where(Has has) {
  uint32_t bits = 0;
  for (std::size_t i = 0; i < kVoiceCount; ++i)
    if (has(kPartsOf[i])) bits |= 1u << i;
  return bits;
}

// The voices whose recipes have marks.
constexpr uint32_t kMarkedVoices = voices_where([](const VoiceParts& p) { return p.marks > 0; });
// The voices with a square bank.
constexpr uint32_t kBankVoices = voices_where([](const VoiceParts& p) { return p.squares > 0; });
// The voices whose first filter section takes their sines.
constexpr uint32_t kSineFedVoices =
    voices_where([](const VoiceParts& p) { return p.source == FilterSource::sines; });

// Whether the first filter sections of the given voices all sit in the
// given vectors, a bit per vector.
constexpr bool first_sections_in(uint32_t voices, unsigned vectors) {
  for (std::size_t i = 0; i < kVoiceCount; ++i)
    if ((voices >> i & 1u) && kSectionLaneOf[i][0] >= 0 &&
        !(vectors >> (kSectionLaneOf[i][0] / kLaneWidth) & 1u))
      return false;
  return true;
}

// Which of the resident banks of its size is the voice's: one per voice
// with a bank, in slot order.
constexpr std::size_t bank_index(K voice) {
  std::size_t index = 0;
  for (std::size_t i = 0; i < slot(voice); ++i)
    index += kPartsOf[i].squares == parts(voice).squares;
  return index;
}

// The voice's resident square bank.
template <K kKind, class Resident>
auto& bank_of(Resident& r) {
  if constexpr (parts(kKind).squares == 2) {
    return r.banks_of_2[bank_index(kKind)];
  } else {
    static_assert(parts(kKind).squares == 6);
    return r.banks_of_6[bank_index(kKind)];
  }
}

// Calls f(std::integral_constant<K, kind of slot i>{}), so that each
// voice's code is a copy of its own, with its family and lanes constants.
// Force-inlined, as the lambdas handed to it must be, so that the code runs
// with the instructions of the pass it is in.
template <class F>
[[gnu::always_inline]] inline void with_kind(std::size_t i, F&& f) {
  [&]<std::size_t... I>(std::index_sequence<I...>) __attribute__((always_inline)) {
    (void)((i == I && (f(std::integral_constant<K, static_cast<K>(I)>{}), true)) || ...);
  }
  (std::make_index_sequence<kVoiceCount>{});
}

// with_kind for every slot set in bits, in slot order.
template <class F>
[[gnu::always_inline]] inline void for_each_kind(uint32_t bits, F&& f) {
  for_each_bit(
      bits, [&](std::size_t i) __attribute__((always_inline)) { with_kind(i, f); });
}

}  // namespace zumbak::pool
