/*
 * Walks each voice's lists of lane numbers, ended by a negative entry, to copy state between a
 * DrumVoice and lanes that sit side by side in vectors. Loading fills values, targets and
 * coefficients; storing returns values, phases, pitch and filter history, so the record's targets
 * and coefficients stay as they were. Storing needs the with_sources given at loading, or stale
 * noise and filter lanes would overwrite the record. fade_of reads the envelope lanes, so it must
 * follow load_voice.
 */
#include "voices/pool/pool_load_store.h"

#include <algorithm>
#include <array>
#include <utility>

#include "voices/pool/pool_layout.h"

namespace zumbak {
namespace pool {
namespace {

// Voice I's lanes back into its record: what the steps change. One copy per
// slot, so that the lanes it reads are constants.
template <std::size_t I>
void store_voice_in_slot(DrumVoice& v, bool with_sources, const ResidentLanes& r) {
  constexpr K kind = static_cast<K>(I);
  for (int8_t l : kEnvelopeEntries[I]) {
    if (l < 0) break;
    segment_of(v, kEnvelopeLanes[static_cast<std::size_t>(l)].segment).value = get(r.env.value, l);
  }
  if constexpr (parts(kind).squares > 0) {
    const auto phases = bank_of<kind>(r).phases();
    std::copy(phases.begin(), phases.end(), v.phase.begin());
  }
  for (int8_t l : kSineEntries[I]) {
    if (l < 0) break;
    const SineLane& lane = kSineLanes[static_cast<std::size_t>(l)];
    v.phase[lane.phase] = get(r.sines.phase, l);
    // A fixed lane was loaded with its table's frequency, and storing that would overwrite the
    // voice's own pitch.
    if (lane.fixed_hz == 0.0f) v.pitch_hz = get(r.sines.hz, l);
  }
  if (!with_sources) return;
  if constexpr (kNoiseLaneOf[I] >= 0) v.noise_state = r.noise.state[kNoiseLaneOf[I]];
  auto store = [&](const auto& lanes, const FilterLane* table, const auto& entries) {
    for (int8_t e : entries[I]) {
      if (e < 0) break;
      const FilterLane& f = table[static_cast<std::size_t>(e)];
      Biquad& b = section_of(v, f.section);
      b.x1 = get(lanes.x1, f.lane);
      b.x2 = get(lanes.x2, f.lane);
      b.y1 = get(lanes.y1, f.lane);
      b.y2 = get(lanes.y2, f.lane);
    }
  };
  store(r.first, kFirstFilterLanes.data(), kFirstFilterEntries);
  store(r.second, kSecondFilterLanes.data(), kSecondFilterEntries);
}

using StoreVoice = void (*)(DrumVoice&, bool, const ResidentLanes&);
// Entry i must be the copy for slot i, since store_voice picks it by a run-time index.
constexpr auto kStoreVoice = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<StoreVoice, kVoiceCount>{&store_voice_in_slot<I>...};
}
(std::make_index_sequence<kVoiceCount>{});

}  // namespace

// Voice i's state into its lanes; its noise and filter sections too when
// with_sources.
void load_voice(const DrumVoice& v, std::size_t i, bool with_sources, ResidentLanes& r,
                const PoolMarks& m) {
  for (int8_t l : kEnvelopeEntries[i]) {
    if (l < 0) break;
    const EnvelopeLane& lane = kEnvelopeLanes[static_cast<std::size_t>(l)];
    const Envelope& e = segment_of(v, lane.segment);
    set(r.env.value, l, e.value);
    set(r.env.target, l, e.target);
    // A segment that waits for the recipe's last mark stays unstepped.
    const VoiceParts& p = parts(lane.voice);
    // With a last mark at 1323, a load at 1000 gives the waiting segment a coefficient of 0, and
    // the reload at 1323 gives it the real one. A recipe that names a waiting segment needs at
    // least one mark, because marks - 1 is the index.
    const bool waiting = lane.segment == p.waiting_segment &&
                         v.position < m.of[i][static_cast<std::size_t>(p.marks - 1)];
    set(r.env.coef, l, waiting ? 0.0f : e.coef);
  }
  // The bank's type depends on its number of squares, hence the compile-time kind. Its steps are
  // derived afresh here: 480 Hz at a rate of 48000 gives a dt of 0.01.
  with_kind(i, [&](auto kind) {
    if constexpr (parts(kind).squares > 0)
      bank_of<kind>(r) = bank_at<parts(kind).squares>(v, v.phase.data());
  });
  for (int8_t l : kSineEntries[i]) {
    if (l < 0) break;
    const SineLane& lane = kSineLanes[static_cast<std::size_t>(l)];
    // A frequency of 0 in the table means that the lane follows the voice's pitch. A fixed 200 Hz
    // lane gets 200 as both hz and target, and a coefficient of 0, so it cannot glide.
    const bool fixed = lane.fixed_hz != 0.0f;
    set(r.sines.phase, l, v.phase[lane.phase]);
    set(r.sines.hz, l, fixed ? lane.fixed_hz : v.pitch_hz);
    set(r.sines.target_hz, l, fixed ? lane.fixed_hz : v.pitch_target_hz);
    set(r.sines.coef, l, fixed ? 0.0f : v.pitch_coef);
  }
  if (!with_sources) return;
  if (kNoiseLaneOf[i] >= 0) r.noise.state[kNoiseLaneOf[i]] = v.noise_state;
  auto load = [&](auto& lanes, const FilterLane* table, const auto& entries) {
    for (int8_t e : entries[i]) {
      if (e < 0) break;
      const FilterLane& f = table[static_cast<std::size_t>(e)];
      const Biquad& b = section_of(v, f.section);
      set(lanes.a1, f.lane, b.a1);
      set(lanes.a2, f.lane, b.a2);
      set(lanes.b0, f.lane, b.b0);
      set(lanes.b1, f.lane, b.b1);
      set(lanes.b2, f.lane, b.b2);
      set(lanes.x1, f.lane, b.x1);
      set(lanes.x2, f.lane, b.x2);
      set(lanes.y1, f.lane, b.y1);
      set(lanes.y2, f.lane, b.y2);
    }
  };
  load(r.first, kFirstFilterLanes.data(), kFirstFilterEntries);
  load(r.second, kSecondFilterLanes.data(), kSecondFilterEntries);
}

// Voice i's lanes back into its record.
void store_voice(DrumVoice& v, std::size_t i, bool with_sources, const ResidentLanes& r) {
  kStoreVoice[i](v, with_sources, r);
}

// Voice i's lanes set to silence, so that a vector that goes on stepping
// for other voices carries nothing of it.
void park_voice(std::size_t i, ResidentLanes& r) {
  // Whatever the lanes held is lost here, so a voice that still matters is stored first.
  for (int8_t l : kEnvelopeEntries[i]) {
    if (l < 0) break;
    set(r.env.value, l, 0.0f);
    set(r.env.target, l, 0.0f);
    set(r.env.coef, l, 0.0f);
  }
  for (int8_t l : kSineEntries[i]) {
    if (l < 0) break;
    set(r.sines.phase, l, 0.0f);
    set(r.sines.hz, l, 0.0f);
    set(r.sines.target_hz, l, 0.0f);
    set(r.sines.coef, l, 0.0f);
  }
  // Noise and filter lanes are reset even if the voice was last loaded without its sources, as
  // they may hold values from before a mark.
  if (kNoiseLaneOf[i] >= 0) r.noise.state[kNoiseLaneOf[i]] = 1u;
  auto park = [&](auto& lanes, const FilterLane* table, const auto& entries) {
    for (int8_t e : entries[i]) {
      if (e < 0) break;
      const int l = table[static_cast<std::size_t>(e)].lane;
      for (f32v* field : {lanes.a1, lanes.a2, lanes.b0, lanes.b1, lanes.b2, lanes.x1, lanes.x2,
                          lanes.y1, lanes.y2})
        set(field, l, 0.0f);
    }
  };
  park(r.first, kFirstFilterLanes.data(), kFirstFilterEntries);
  park(r.second, kSecondFilterLanes.data(), kSecondFilterEntries);
}

// The coefficients come from the lanes, not the record, because a waiting segment's is 0 there.
Fade fade_of(const DrumVoice& v, const EnvelopeLanes<kEnvelopeVectors>& env) {
  const auto& lanes = kSegmentLanes[slot(v.kind)];
  bool monotone = true;
  for (int s = 0; s < 3; ++s) {
    if (lanes[s] < 0) {
      // The completion test skips segments without a lane, so one that is not settled must rule
      // out an ending here.
      if (!segment_of(v, s).settled()) return {false, false};
      continue;
    }
    const float target = get(env.target, lanes[s]);
    const float coef = get(env.coef, lanes[s]);
    if (target != 0.0f) return {false, false};
    // A coefficient of 1.2 leaves can_end true but monotone false: the completion test then scans
    // the samples without first ruling out an end by the last one. NaN also fails these
    // comparisons.
    monotone = monotone && coef >= 0.0f && coef <= 1.0f;
  }
  return {true, monotone};
}

}  // namespace pool

}  // namespace zumbak
