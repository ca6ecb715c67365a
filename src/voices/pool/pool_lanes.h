#pragma once

// Where each voice's parts sit when the pool renders in lanes: one table per
// kind of part, worked out at compile time from the parts each recipe file
// states, and read by the loading, the passes, the mixing formulas and the
// storing alike. A lane number l lives in vector l / kLaneWidth, lane
// l % kLaneWidth.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "voices/dsp/lanes.h"
#include "voices/families/drum_voice.h"
#include "voices/families/families.h"
#include "voices/families/voice_parts.h"

namespace zumbak::pool {

using K = VoiceKind;

constexpr const VoiceParts& parts(K voice) {
  return kPartsOf[static_cast<std::size_t>(voice)];
}

// The voices from the most often heard together to the least: the order of
// the list of families (families.h). The lanes are laid out in this order,
// so that the voices of a common pattern share the first vectors and the
// passes can leave the others' vectors alone.
inline constexpr const std::array<K, kVoiceCount>& kHeardOrder = kListedKinds;

// A lane for each of a kind of part (each segment, each sine) of every
// voice, in the heard order: make(voice, i) for its i-th part.
template <uint8_t VoiceParts::*kCount>
consteval std::size_t parts_in_all() {
  std::size_t count = 0;
  for (K v : kHeardOrder) count += parts(v).*kCount;
  return count;
}
template <uint8_t VoiceParts::*kCount, class Lane, class Make>
consteval auto lanes_of_parts(Make make) {
  std::array<Lane, parts_in_all<kCount>()> lanes{};
  std::size_t l = 0;
  for (K v : kHeardOrder)
    for (uint8_t i = 0; i < parts(v).*kCount; ++i) lanes[l++] = make(v, i);
  return lanes;
}

// Envelope segments: which voice, and which of env_a (0), env_b (1), env_c (2).
struct EnvelopeLane {
  K voice;
  uint8_t segment;
};
inline constexpr auto kEnvelopeLanes =
    lanes_of_parts<&VoiceParts::segments, EnvelopeLane>([](K v, uint8_t segment) {
      return EnvelopeLane{v, segment};
    });

// Sines: which voice, which of its phases, and its fixed frequency (0 for
// the gliding sines of the bass drum, toms and congas).
struct SineLane {
  K voice;
  uint8_t phase;
  float fixed_hz;
};
inline constexpr auto kSineLanes =
    lanes_of_parts<&VoiceParts::sines, SineLane>([](K v, uint8_t phase) {
      return SineLane{v, phase, parts(v).fixed_hz[phase]};
    });

// Filter sections: which voice, which of filter_1 (1), filter_2 (2),
// filter_3 (3), and the lane. The first sections are fed by the voices'
// sources: those fed by noise first (the noise lanes as they stand), then
// those fed by a square bank, then, from a vector of their own, those fed
// by sines, which wait for the sines to be computed (the rim shot, rarely
// heard). Within each group the voices with fewer sections come first.
struct FilterLane {
  K voice;
  uint8_t section;
  uint8_t lane;
};
inline constexpr auto kFirstFilterLanes = [] {
  constexpr FilterSource kGroups[] = {FilterSource::noise, FilterSource::square_bank,
                                      FilterSource::sines};
  constexpr std::size_t n = [&] {
    std::size_t count = 0;
    for (FilterSource g : kGroups) {
      std::size_t in_group = 0;
      for (K v : kHeardOrder) in_group += parts(v).source == g && parts(v).sections > 0;
      if (g == FilterSource::sines && in_group > 0)
        count = (count + kLaneWidth - 1) / kLaneWidth * kLaneWidth;
      count += in_group;
    }
    return count;
  }();
  std::array<FilterLane, n> lanes{};
  std::size_t l = 0;
  for (FilterSource g : kGroups) {
    if (g == FilterSource::sines) l = (l + kLaneWidth - 1) / kLaneWidth * kLaneWidth;
    for (uint8_t sections = 1; sections <= 3; ++sections)
      for (K v : kHeardOrder)
        if (parts(v).source == g && parts(v).sections == sections) {
          lanes[l] = {v, 1, static_cast<uint8_t>(l)};
          ++l;
        }
  }
  return lanes;
}();

// The sections fed by a first section of the same voice sit in the same
// place of their vector as that first section, so that a vector of first
// outputs is, as it stands, the input of a vector of second sections:
// filter_2 in the vector after the first sections' own, filter_3 a vector
// further. Second vector q takes first vector kSecondSource[q].
inline constexpr auto kSecondFilterLanes = [] {
  constexpr std::size_t n = [] {
    std::size_t count = 0;
    for (const FilterLane& f : kFirstFilterLanes) count += parts(f.voice).sections - 1u;
    return count;
  }();
  std::array<FilterLane, n> lanes{};
  std::size_t l = 0;
  for (uint8_t section = 2; section <= 3; ++section)
    for (const FilterLane& f : kFirstFilterLanes)
      if (parts(f.voice).sections >= section)
        lanes[l++] = {f.voice, section, static_cast<uint8_t>(f.lane + kLaneWidth * (section - 2))};
  return lanes;
}();
inline constexpr auto kSecondSource = [] {
  constexpr std::size_t n = [] {
    std::size_t vectors = 0;
    for (const FilterLane& f : kSecondFilterLanes)
      vectors = std::max<std::size_t>(vectors, f.lane / kLaneWidth + 1u);
    return vectors;
  }();
  std::array<int, n> source{};
  for (const FilterLane& f : kSecondFilterLanes)
    source[f.lane / kLaneWidth] = (f.lane - kLaneWidth * (f.section - 2)) / kLaneWidth;
  return source;
}();

// Noise generators, in the order of the first filter lanes they feed.
inline constexpr auto kNoiseLanes = [] {
  constexpr std::size_t n = [] {
    std::size_t count = 0;
    for (const FilterLane& f : kFirstFilterLanes)
      count += parts(f.voice).source == FilterSource::noise;
    return count;
  }();
  std::array<K, n> voices{};
  std::size_t l = 0;
  for (const FilterLane& f : kFirstFilterLanes)
    if (parts(f.voice).source == FilterSource::noise) voices[l++] = f.voice;
  return voices;
}();

// The voices with a square bank of n squares.
consteval std::size_t banks_of_size(uint8_t n) {
  std::size_t count = 0;
  for (const VoiceParts& p : kPartsOf) count += p.squares == n;
  return count;
}
static_assert(
    banks_of_size(2) + banks_of_size(6) ==
        [] {
          std::size_t count = 0;
          for (const VoiceParts& p : kPartsOf) count += p.squares > 0;
          return count;
        }(),
    "the pool runs banks of two or of six squares");

inline constexpr int kEnvelopeVectors = (kEnvelopeLanes.size() + kLaneWidth - 1) / kLaneWidth;
inline constexpr int kSineVectors = (kSineLanes.size() + kLaneWidth - 1) / kLaneWidth;
inline constexpr int kFirstFilterVectors = (kFirstFilterLanes.size() + kLaneWidth - 1) / kLaneWidth;
inline constexpr int kSecondFilterVectors = static_cast<int>(kSecondSource.size());

constexpr int first_filter_lane(K voice) {
  for (const FilterLane& f : kFirstFilterLanes)
    if (f.voice == voice) return f.lane;
  throw "no such filter lane";
}

static_assert(
    [] {
      for (std::size_t l = 0; l < kFirstFilterLanes.size(); ++l)
        if (kFirstFilterLanes[l].lane != l) return false;
      for (const FilterLane& f : kSecondFilterLanes) {
        const int first = first_filter_lane(f.voice);
        if (f.lane % kLaneWidth != first % kLaneWidth) return false;
        if (kSecondSource[f.lane / kLaneWidth] != first / kLaneWidth) return false;
      }
      return true;
    }(),
    "a second section sits where its first section sits, in the vector fed by it");
static_assert(
    [] {
      for (std::size_t l = 0; l < kNoiseLanes.size(); ++l)
        if (kFirstFilterLanes[l].voice != kNoiseLanes[l]) return false;
      return true;
    }(),
    "the noise lanes feed the first filter lanes of the same number");

}  // namespace zumbak::pool
