#pragma once

// Where each voice's parts sit when the pool renders in lanes: one table per
// kind of part, read by the loading, the passes, the mixing formulas and the
// storing alike. A lane number l lives in vector l / 4, lane l % 4.

#include <array>
#include <cstdint>

#include "voices/drum_voice.h"
#include "voices/lanes.h"
#include "voices/rim_claves.h"
#include "voices/snare_drum.h"

namespace zumbak::pool {

using K = VoiceKind;

// Envelope segments: which voice, and which of env_a (0), env_b (1), env_c (2).
struct EnvelopeLane {
  K voice;
  uint8_t segment;
};
inline constexpr std::array<EnvelopeLane, 21> kEnvelopeLanes{{
    {K::BD, 0}, {K::BD, 1}, {K::SD, 0}, {K::SD, 1},  //
    {K::SD, 2}, {K::CP, 0}, {K::CP, 1}, {K::MA, 0},  //
    {K::CB, 0}, {K::CY, 0}, {K::CY, 1}, {K::OH, 0},  //
    {K::CH, 0}, {K::RS, 0}, {K::CL, 0}, {K::LT, 0},  //
    {K::MT, 0}, {K::HT, 0}, {K::LC, 0}, {K::MC, 0},  //
    {K::HC, 0},
}};

// Sines: which voice, which of its phases, and its fixed frequency (0 for
// the gliding sines of the bass drum, toms and congas).
struct SineLane {
  K voice;
  uint8_t phase;
  float fixed_hz;
};
inline constexpr std::array<SineLane, 12> kSineLanes{{
    {K::BD, 0, 0.0f},                     //
    {K::SD, 0, kSnareDrumTable.low_hz},   //
    {K::SD, 1, kSnareDrumTable.high_hz},  //
    {K::RS, 0, kRimShotTable.low_hz},     //
    {K::RS, 1, kRimShotTable.high_hz},    //
    {K::CL, 0, kClavesTable.hz},          //
    {K::LT, 0, 0.0f},                     //
    {K::MT, 0, 0.0f},                     //
    {K::HT, 0, 0.0f},                     //
    {K::LC, 0, 0.0f},                     //
    {K::MC, 0, 0.0f},                     //
    {K::HC, 0, 0.0f},                     //
}};

// Filter sections: which voice, which of filter_1 (1), filter_2 (2),
// filter_3 (3), and the lane. The first sections are fed by the voices'
// sources (the first four by the noise lanes as they stand).
struct FilterLane {
  K voice;
  uint8_t section;
  uint8_t lane;
};
// The sections of the voices that sound together most often share the
// first vector; the rim shot, rarely heard, has the second to itself.
inline constexpr std::array<FilterLane, 9> kFirstFilterLanes{{
    {K::BD, 1, 0}, {K::SD, 1, 1}, {K::CP, 1, 2}, {K::MA, 1, 3},  //
    {K::CB, 1, 4}, {K::OH, 1, 5}, {K::CH, 1, 6}, {K::CY, 1, 7},  //
    {K::RS, 1, 8},
}};

// The sections fed by a first section of the same voice sit in the same
// place of their vector as that first section, so that a vector of first
// outputs is, as it stands, the input of a vector of second sections. Second
// vector q takes first vector kSecondSource[q].
inline constexpr std::array<FilterLane, 5> kSecondFilterLanes{{
    {K::MA, 2, 3}, {K::OH, 2, 5}, {K::CH, 2, 6}, {K::CY, 2, 7},  //
    {K::CY, 3, 15},
}};
inline constexpr std::array<int, 2> kSecondSource{0, 0};

// Noise generators, in the order of the first filter lanes they feed.
inline constexpr std::array<K, 4> kNoiseLanes{K::BD, K::SD, K::CP, K::MA};

inline constexpr int kEnvelopeVectors = (kEnvelopeLanes.size() + kLaneWidth - 1) / kLaneWidth;
inline constexpr int kSineVectors = (kSineLanes.size() + kLaneWidth - 1) / kLaneWidth;
inline constexpr int kFirstFilterVectors = (kFirstFilterLanes.size() + kLaneWidth - 1) / kLaneWidth;
inline constexpr int kSecondFilterVectors = static_cast<int>(kSecondSource.size());

consteval int envelope_lane(K voice, int segment) {
  for (std::size_t l = 0; l < kEnvelopeLanes.size(); ++l)
    if (kEnvelopeLanes[l].voice == voice && kEnvelopeLanes[l].segment == segment) return static_cast<int>(l);
  throw "no such envelope lane";
}

consteval int sine_lane(K voice, int phase) {
  for (std::size_t l = 0; l < kSineLanes.size(); ++l)
    if (kSineLanes[l].voice == voice && kSineLanes[l].phase == phase) return static_cast<int>(l);
  throw "no such sine lane";
}

constexpr int first_filter_lane(K voice) {
  for (const FilterLane& f : kFirstFilterLanes)
    if (f.voice == voice) return f.lane;
  throw "no such filter lane";
}

consteval int second_filter_lane(K voice, int section) {
  for (const FilterLane& f : kSecondFilterLanes)
    if (f.voice == voice && f.section == section) return f.lane;
  throw "no such filter lane";
}

static_assert([] {
  for (std::size_t l = 0; l < kFirstFilterLanes.size(); ++l)
    if (kFirstFilterLanes[l].lane != l) return false;
  for (const FilterLane& f : kSecondFilterLanes) {
    const int first = first_filter_lane(f.voice);
    if (f.lane % kLaneWidth != first % kLaneWidth) return false;
    if (kSecondSource[f.lane / kLaneWidth] != first / kLaneWidth) return false;
  }
  return true;
}(), "a second section sits where its first section sits, in the vector fed by it");
static_assert([] {
  for (std::size_t l = 0; l < kNoiseLanes.size(); ++l)
    if (kFirstFilterLanes[l].voice != kNoiseLanes[l]) return false;
  return true;
}(), "the noise lanes feed the first filter lanes of the same number");

}  // namespace zumbak::pool
