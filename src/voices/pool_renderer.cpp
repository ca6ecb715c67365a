#include "voices/pool_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "voices/attack_ramp.h"
#include "voices/bass_drum.h"
#include "voices/clap_maracas.h"
#include "voices/fixed_sines.h"
#include "voices/float_math.h"
#include "voices/lane_passes.h"
#include "voices/metallic.h"
#include "voices/rim_claves.h"
#include "voices/snare_drum.h"
#include "voices/square_bank.h"
#include "voices/square_bank_fast.h"
#include "voices/timing.h"
#include "voices/toms.h"

// Lane vectors travel between the inlined helpers of this file only, in
// whatever registers the clone being compiled has.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace zumbak {
namespace {

using namespace pool;

constexpr uint32_t kNever = UINT32_MAX;

constexpr std::size_t slot(K kind) { return static_cast<std::size_t>(kind); }
constexpr uint32_t bit(K kind) { return 1u << slot(kind); }

// Lane l of a row of vectors.
float get(const f32v* vectors, int lane) { return reinterpret_cast<const float*>(vectors)[lane]; }
void set(f32v* vectors, int lane, float x) { reinterpret_cast<float*>(vectors)[lane] = x; }

// out[j] = lane `lane` of rows[j * stride], for j < n. Kept a plain loop: a
// vectorised strided copy costs more than it saves.
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
void copy_lane(const f32v* rows, int stride, int lane, float* out, uint32_t n) {
  const float* from = reinterpret_cast<const float*>(rows) + lane;
  const uint32_t step = static_cast<uint32_t>(kLaneWidth * stride);
#pragma GCC unroll 8
  for (uint32_t j = 0; j < n; ++j) out[j] = from[step * j];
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
constexpr auto kFilterLane = [](const FilterLane& f, std::size_t) { return static_cast<int>(f.lane); };
constexpr auto kEnvelopeVectorsOf = vectors_by_voice(kEnvelopeLanes, kLaneIndex);
constexpr auto kSineVectorsOf = vectors_by_voice(kSineLanes, kLaneIndex);
constexpr auto kFirstVectorsOf = vectors_by_voice(kFirstFilterLanes, kFilterLane);
constexpr auto kSecondVectorsOf = vectors_by_voice(kSecondFilterLanes, kFilterLane);

// The noise lane of each voice; -1 for a voice without noise.
constexpr std::array<int, kVoiceCount> kNoiseLaneOf = [] {
  std::array<int, kVoiceCount> lanes{};
  for (auto& l : lanes) l = -1;
  for (std::size_t l = 0; l < kNoiseLanes.size(); ++l) lanes[slot(kNoiseLanes[l])] = static_cast<int>(l);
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

using Marks = PoolMarks;

static_assert(
    kBassDrumTable.click_s == kHandClapTable.strikes_s[0],
    "the bass drum's click ends where the clap's second strike falls: one mark serves both");

uint32_t until(uint32_t mark, uint32_t position) { return position < mark ? mark - position : kNever; }

// What a recipe does at fixed positions, before the sample there. Returns the
// samples until its next such position, so that a pass never spans one.
uint32_t at_position(DrumVoice& v, const Marks& m) {
  const uint32_t p = v.position;
  switch (v.kind) {
    case K::BD:
      return until(m.tenth, p);
    case K::CP:
      if (p == m.tenth || p == m.twentieth || p == m.thirtieth)
        v.env_a.value = kHandClapTable.strike_gain * v.level;
      if (p == m.thirtieth) v.env_b.value = kHandClapTable.tail_gain * v.level;
      return std::min({until(m.tenth, p), until(m.twentieth, p), until(m.thirtieth, p)});
    case K::CB:
      if (p == m.bell_segment) {
        v.env_a.target = 0.0f;
        v.env_a.coef = time_coef(kCowBellTable.decay_tau_s, v.sample_rate);
      }
      return until(m.bell_segment, p);
    default:
      return kNever;
  }
}

static_assert(sine_lane(K::HC, 0) - sine_lane(K::LT, 0) == 5 && envelope_lane(K::HC, 0) - envelope_lane(K::LT, 0) == 5,
              "the toms and congas sit in consecutive lanes, in slot order");

// Whether a noise or filter lane steps: the bass drum's click sounds, and
// steps its noise and filter, only during its first 10 ms.
bool source_live(K voice, uint32_t active, const std::array<DrumVoice, kVoiceCount>& voices, const Marks& m) {
  if ((active & bit(voice)) == 0) return false;
  return voice != K::BD || voices[slot(K::BD)].position < m.tenth;
}

// A voice's square bank starting from the given phases.
template <std::size_t N>
SquareBankFast<N> bank_at(const DrumVoice& v, const float* phase) {
  SquareBank<N> start{};
  for (std::size_t i = 0; i < N; ++i) {
    start.phase[i] = phase[i];
    start.dt[i] = v.osc_hz[i] / v.sample_rate;
  }
  return SquareBankFast<N>(start);
}

// Which of the resident six-oscillator banks is the voice's; -1 for none.
constexpr int metal_bank(K voice) { return voice == K::CY ? 0 : voice == K::OH ? 1 : voice == K::CH ? 2 : -1; }

// The voices whose recipes have marks.
constexpr uint32_t kMarkedVoices = bit(K::BD) | bit(K::CP) | bit(K::CB);

// Whether the recipe changes course at the voice's position: at_position
// then edits its record, or its noise and filter stop (the bass drum's click
// ends). Lanes loaded before such a position are stale after it.
bool at_mark(const DrumVoice& v, const Marks& m) {
  const uint32_t p = v.position;
  switch (v.kind) {
    case K::BD:
      return p == m.tenth;
    case K::CP:
      return p == m.tenth || p == m.twentieth || p == m.thirtieth;
    case K::CB:
      return p == m.bell_segment;
    default:
      return false;
  }
}

// Voice i's state into its lanes; its noise and filter sections too when
// with_sources.
void load_voice(const DrumVoice& v, std::size_t i, bool with_sources, ResidentLanes& r, const Marks& m) {
  for (int8_t l : kEnvelopeEntries[i]) {
    if (l < 0) break;
    const EnvelopeLane& lane = kEnvelopeLanes[static_cast<std::size_t>(l)];
    const Envelope& e = segment_of(v, lane.segment);
    set(r.env.value, l, e.value);
    set(r.env.target, l, e.target);
    // The clap's tail waits, unstepped, until its fourth strike.
    const bool waiting = lane.voice == K::CP && lane.segment == 1 && v.position < m.thirtieth;
    set(r.env.coef, l, waiting ? 0.0f : e.coef);
  }
  if (v.kind == K::CB) r.bell = bank_at<2>(v, v.phase.data());
  if (const int b = metal_bank(v.kind); b >= 0) r.metal[b] = bank_at<6>(v, v.phase.data());
  for (int8_t l : kSineEntries[i]) {
    if (l < 0) break;
    const SineLane& lane = kSineLanes[static_cast<std::size_t>(l)];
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

// Voice I's lanes back into its record: what the steps change. One copy per
// slot, so that the lanes it reads are constants.
template <std::size_t I>
void store_voice_in_slot(DrumVoice& v, bool with_sources, const ResidentLanes& r) {
  constexpr K kind = static_cast<K>(I);
  for (int8_t l : kEnvelopeEntries[I]) {
    if (l < 0) break;
    segment_of(v, kEnvelopeLanes[static_cast<std::size_t>(l)].segment).value = get(r.env.value, l);
  }
  if constexpr (kind == K::CB) {
    const auto phases = r.bell.phases();
    std::copy(phases.begin(), phases.end(), v.phase.begin());
  }
  if constexpr (metal_bank(kind) >= 0) {
    const auto phases = r.metal[metal_bank(kind)].phases();
    std::copy(phases.begin(), phases.end(), v.phase.begin());
  }
  for (int8_t l : kSineEntries[I]) {
    if (l < 0) break;
    const SineLane& lane = kSineLanes[static_cast<std::size_t>(l)];
    v.phase[lane.phase] = get(r.sines.phase, l);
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
constexpr auto kStoreVoice = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<StoreVoice, kVoiceCount>{&store_voice_in_slot<I>...};
}(std::make_index_sequence<kVoiceCount>{});

// Voice i's lanes back into its record.
void store_voice(DrumVoice& v, std::size_t i, bool with_sources, const ResidentLanes& r) {
  kStoreVoice[i](v, with_sources, r);
}

// Voice i's lanes set to silence, so that a vector that goes on stepping
// for other voices carries nothing of it.
void park_voice(std::size_t i, ResidentLanes& r) {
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
  if (kNoiseLaneOf[i] >= 0) r.noise.state[kNoiseLaneOf[i]] = 1u;
  auto park = [&](auto& lanes, const FilterLane* table, const auto& entries) {
    for (int8_t e : entries[i]) {
      if (e < 0) break;
      const int l = table[static_cast<std::size_t>(e)].lane;
      for (f32v* field : {lanes.a1, lanes.a2, lanes.b0, lanes.b1, lanes.b2, lanes.x1, lanes.x2, lanes.y1, lanes.y2})
        set(field, l, 0.0f);
    }
  };
  park(r.first, kFirstFilterLanes.data(), kFirstFilterEntries);
  park(r.second, kSecondFilterLanes.data(), kSecondFilterEntries);
}

// The first filter vector's inputs: noise in the lanes of the voices with
// noise, the banks' samples (already in `banks`) in the others.
static_assert(kNoiseLanes.size() == 4 && first_filter_lane(K::CB) >= 4 && first_filter_lane(K::CY) < kLaneWidth &&
                  first_filter_lane(K::OH) < kLaneWidth && first_filter_lane(K::CH) < kLaneWidth,
              "noise feeds lanes 0 to 3 of the first filter vector, the banks the rest of it");
static_assert(kFirstFilterVectors == 2 && first_filter_lane(K::RS) >= kLaneWidth,
              "only the rim shot's section waits for the sines");
static_assert(kSecondSource[0] == 0 && kSecondSource[1] == 0, "the second sections follow the first vector");
[[gnu::always_inline]] inline f32v with_noise(const f32v& noise, const f32v& banks) {
  constexpr i32v kNoise = {-1, -1, -1, -1, 0, 0, 0, 0};
  const i32v mixed = (reinterpret_cast<const i32v&>(noise) & kNoise) | (reinterpret_cast<const i32v&>(banks) & ~kNoise);
  return reinterpret_cast<const f32v&>(mixed);
}

using Gains = f32v[kEnvelopeVectors];

bool settled(float value, float target) { return target == 0.0f && std::fabs(value) < 0.000001f; }

// How the completion test sees a loaded voice. Its envelopes' targets and
// coefficients change only when it is loaded again, so this holds until then.
struct Fade {
  bool can_end;   // every envelope it steps falls to 0, and the others are settled
  bool monotone;  // those envelopes' coefficients lie within [0, 1]
};

Fade fade_of(const DrumVoice& v, const EnvelopeLanes<kEnvelopeVectors>& env) {
  const auto& lanes = kSegmentLanes[slot(v.kind)];
  bool monotone = true;
  for (int s = 0; s < 3; ++s) {
    if (lanes[s] < 0) {
      if (!segment_of(v, s).settled()) return {false, false};
      continue;
    }
    const float target = get(env.target, lanes[s]);
    const float coef = get(env.coef, lanes[s]);
    if (target != 0.0f) return {false, false};
    monotone = monotone && coef >= 0.0f && coef <= 1.0f;
  }
  return {true, monotone};
}

// After how many of the k samples the completion test ends the voice;
// kNever when it does not end within them. With a target of 0 and a
// coefficient within [0, 1] an envelope's magnitude never grows, so a voice
// that is not settled after the last sample was not settled before it.
uint32_t completion_end(const DrumVoice& v, Fade fade, const Gains* gain, uint32_t k, uint32_t quiet) {
  const uint64_t p0 = v.position;
  if (p0 + k - 1 <= quiet || !fade.can_end) return kNever;
  const auto& lanes = kSegmentLanes[slot(v.kind)];
  auto settled_after = [&](uint32_t j) {
    for (int s = 0; s < 3; ++s)
      if (lanes[s] >= 0 && !settled(get(gain[j + 1], lanes[s]), 0.0f)) return false;
    return true;
  };
  if (fade.monotone && !settled_after(k - 1)) return kNever;
  const uint32_t first = p0 > quiet ? 0 : static_cast<uint32_t>(quiet + 1 - p0);
  for (uint32_t j = first; j < k; ++j)
    if (settled_after(j)) return j + 1;
  return kNever;
}

// One pass of k samples (fewer when a voice ends earlier) of the active
// voices, added into sum; returns the samples rendered. The sum is the
// caller's own buffer, apart from the scratch. Compiled once per kernel set
// (below), each copy with its set's instructions.
template <KernelSet kSet>
[[gnu::always_inline]] inline uint32_t render_pass_with(std::array<DrumVoice, kVoiceCount>& voices,
                                                        uint32_t active, PoolScratch& s,
                                                        float* __restrict sum, uint32_t k,
                                                        const Marks& m) {
  const float rate = voices[0].sample_rate;
  ResidentLanes& r = s.lanes;

  unsigned env_live = 0, sine_live = 0, first_live = 0, second_live = 0;
  for_each_voice(active, [&](std::size_t i) {
    env_live |= kEnvelopeVectorsOf[i];
    sine_live |= kSineVectorsOf[i];
  });
  const uint32_t sources = active & r.sources;
  for_each_voice(sources, [&](std::size_t i) {
    first_live |= kFirstVectorsOf[i];
    second_live |= kSecondVectorsOf[i];
  });
  const bool noise_live = (sources & kNoiseVoices) != 0;

  // The square banks first: the first filter vector's inputs come from them
  // and the noise alone, so that its sections can step with the envelopes.
  const AttackRamp ramp(rate);
  const uint32_t p_of[kVoiceCount] = {
      voices[0].position,  voices[1].position,  voices[2].position,  voices[3].position,
      voices[4].position,  voices[5].position,  voices[6].position,  voices[7].position,
      voices[8].position,  voices[9].position,  voices[10].position, voices[11].position,
      voices[12].position, voices[13].position, voices[14].position, voices[15].position,
  };
  const uint32_t banks = active & (bit(K::CB) | bit(K::CY) | bit(K::OH) | bit(K::CH));
  std::array<std::array<float, 6>, 3> metal_before;
  std::array<float, 2> bell_before;
  if (banks & bit(K::CB)) bell_before = r.bell.phases();
  for_each_voice(banks & ~bit(K::CB), [&](std::size_t i) {
    const int b = metal_bank(static_cast<K>(i));
    metal_before[b] = r.metal[b].phases();
  });
  auto run_banks = [&](uint32_t n) __attribute__((always_inline)) {
    for_each_voice(banks, [&](std::size_t i) {
      DrumVoice& v = voices[i];
      const int f = first_filter_lane(v.kind);
      const uint32_t p = p_of[i];
      // The bank's mean, faded in over the ramp: formed in place, where the
      // ramp has reached 1 (and the product would leave it as it is) a
      // vector at a time, then spread into the filter rows.
      float* sums = s.bank;
      uint32_t j = 0;
      if (v.kind == K::CB) {
        r.bell.sums(sums, n, kSet);
        for (; j < n && static_cast<float>(p + j) < ramp.ramp_samples; ++j)
          sums[j] = ramp.at(p + j) * cow_bell_mean(sums[j]);
        for (; j < n; ++j) sums[j] = cow_bell_mean(sums[j]);
      } else {
        r.metal[metal_bank(v.kind)].sums(sums, n, kSet);
        for (; j < n && static_cast<float>(p + j) < ramp.ramp_samples; ++j)
          sums[j] = ramp.at(p + j) * metal_mean(sums[j]);
        for (; j < n; ++j) sums[j] = metal_mean(sums[j]);
      }
      for (j = 0; j < n; ++j) set(s.first_in[j], f, sums[j]);
    });
  };
  run_banks(k);

  // The envelopes, sines and noise step side by side in one loop, and, when
  // only the vectors most often heard sound, the first vector of each depth
  // of filter sections with them, so that their waits overlap (with every
  // vector at once the loop would run out of registers). The loop works on
  // copies of the lanes that nothing else can reach, so that they stay in
  // registers while the rows are written, and puts back what it moved.
  static constexpr int kSame[1] = {0};
  const f32v rate_lanes = splat(rate);
  const bool fuse = (env_live & ~3u) == 0 && (sine_live & ~1u) == 0;
  const unsigned first_fused = fuse ? first_live & 1u : 0u;
  const unsigned second_fused = fuse ? second_live & 1u : 0u;
  const bool short_steps = r.sines.short_steps(rate);
  auto run_sources = [&](unsigned env_lanes, uint32_t n) __attribute__((always_inline)) {
    EnvelopeLanes<kEnvelopeVectors> e = r.env;
    SineLanes<kSineVectors> o = r.sines;
    NoiseLanes z = r.noise;
    BiquadLanes<1> f = vector_of(r.first, 0);
    BiquadLanes<1> g = vector_of(r.second, 0);
    auto step = [&](uint32_t j, auto fused, auto short_tag) __attribute__((always_inline)) {
      constexpr bool kFused = decltype(fused)::value;
      e.step(kFused ? env_lanes & 3u : env_lanes, s.gain[j]);
      const unsigned sine_lanes = kFused ? sine_live & 1u : sine_live;
      if constexpr (decltype(short_tag)::value) {
        o.step_short(sine_lanes, rate_lanes, s.sine_argument[j]);
      } else {
        o.step(sine_lanes, rate_lanes, s.sine_argument[j]);
      }
      if (noise_live) s.first_in[j][0] = with_noise(z.step(), s.first_in[j][0]);
      if constexpr (kFused) {
        f.step(first_fused, &s.first_in[j][0], kSame, &s.first_out[j][0]);
        g.step(second_fused, &s.first_out[j][0], kSame, &s.second_out[j][0]);
      }
    };
    if (fuse && short_steps) {
      for (uint32_t j = 0; j < n; ++j) step(j, std::true_type{}, std::true_type{});
    } else if (fuse) {
      for (uint32_t j = 0; j < n; ++j) step(j, std::true_type{}, std::false_type{});
    } else if (short_steps) {
      for (uint32_t j = 0; j < n; ++j) step(j, std::false_type{}, std::true_type{});
    } else {
      for (uint32_t j = 0; j < n; ++j) step(j, std::false_type{}, std::false_type{});
    }
    e.hold(env_lanes, s.gain[n]);
    for (int v = 0; v < kEnvelopeVectors; ++v) r.env.value[v] = e.value[v];
    for (int v = 0; v < kSineVectors; ++v) {
      r.sines.phase[v] = o.phase[v];
      r.sines.hz[v] = o.hz[v];
    }
    r.noise = z;
    put_vector(r.first, 0, f);
    put_vector(r.second, 0, g);
  };
  // Where the run starts, for a shorter pass to start again from.
  const struct {
    SineLanes<kSineVectors> sines;
    NoiseLanes noise;
    BiquadLanes<1> first, second;
  } start{r.sines, r.noise, vector_of(r.first, 0), vector_of(r.second, 0)};
  run_sources(env_live, k);

  // The voices whose completion test fires on the pass's last sample. When
  // one ends early, everything but the envelopes runs the shorter pass again
  // from where it stood; the envelopes' values up to there are already
  // right, and they are left where they were after it.
  uint32_t ends = 0;
  const uint32_t planned = k;
  for_each_voice(active, [&](std::size_t i) {
    const Fade fade{(r.can_end >> i & 1u) != 0, (r.monotone >> i & 1u) != 0};
    const uint32_t end = completion_end(voices[i], fade, s.gain, planned, m.quiet);
    if (end < k) {
      k = end;
      ends = 0;
    }
    if (end == k) ends |= 1u << i;
  });
  if (k < planned) {
    if (banks & bit(K::CB)) r.bell = bank_at<2>(voices[slot(K::CB)], bell_before.data());
    for_each_voice(banks & ~bit(K::CB), [&](std::size_t i) {
      const int b = metal_bank(static_cast<K>(i));
      r.metal[b] = bank_at<6>(voices[i], metal_before[b].data());
    });
    run_banks(k);
    r.sines = start.sines;
    r.noise = start.noise;
    put_vector(r.first, 0, start.first);
    put_vector(r.second, 0, start.second);
    run_sources(0, k);
    for (int v = 0; v < kEnvelopeVectors; ++v)
      if (env_live & (1u << v)) r.env.value[v] = s.gain[k][v];
  }

  // The sines, a row each. One of fixed frequency is read from its table;
  // the others' arguments are copied out of their lanes and computed in one
  // batch, so that silent lanes cost nothing. Every row has a stride of 1,
  // which keeps each mixing loop to one version.
  const float* sine_at[kSineLanes.size()] = {};
  const FixedSines* fixed = s.fixed_sines != nullptr && s.fixed_sines->sample_rate() == rate ? s.fixed_sines : nullptr;
  uint32_t computed = 0;  // the sounding lanes not read from a table, a bit each
  for_each_voice(active & kSineVoices, [&](std::size_t i) {
    const uint32_t p = p_of[i];
    for (int8_t lane : kSineEntries[i]) {
      if (lane < 0) break;
      const std::size_t l = static_cast<std::size_t>(lane);
      if (fixed != nullptr && fixed->row(lane) != nullptr && k <= fixed->length(lane) &&
          p <= fixed->length(lane) - k) {
        sine_at[l] = fixed->row(lane) + p;
      } else {
        computed |= 1u << l;
      }
    }
  });
  if (computed != 0) {
    uint32_t rows = 0;
    for_each_bit(computed, [&](std::size_t l) {
      copy_lane(&s.sine_argument[0][l / kLaneWidth], kSineVectors, static_cast<int>(l % kLaneWidth),
                s.sine_row_argument + rows * k, k);
      sine_at[l] = s.sine_row + rows * k;
      ++rows;
    });
    sin_f_batch(kSet, s.sine_row_argument, s.sine_row, rows * k);
  }
  auto sine = [&](uint32_t j, int lane) { return sine_at[lane][j]; };
  auto gain = [&](uint32_t j, int lane) { return get(s.gain[j], lane); };

  // The filter sections not stepped with the sources: the rim shot's, fed
  // by its sines, and any others when the loop above could not take them.
  if ((first_live & ~first_fused) | (second_live & ~second_fused)) {
    if (first_live & 2u) {
      constexpr int low = sine_lane(K::RS, 0), high = sine_lane(K::RS, 1), e = envelope_lane(K::RS, 0);
      constexpr int f = first_filter_lane(K::RS);
      for (uint32_t j = 0; j < k; ++j)
        set(s.first_in[j], f, rim_shot_input(sine(j, low), sine(j, high), gain(j, e)));
    }
    static constexpr int kOwnVector[kFirstFilterVectors] = {0, 1};
    BiquadLanes<kFirstFilterVectors> f = r.first;
    BiquadLanes<kSecondFilterVectors> g = r.second;
    for (uint32_t j = 0; j < k; ++j) {
      f.step(first_live & ~first_fused, s.first_in[j], kOwnVector, s.first_out[j]);
      g.step(second_live & ~second_fused, s.first_out[j], kSecondSource.data(), s.second_out[j]);
    }
    r.first = f;
    r.second = g;
  }
  auto out1 = [&](uint32_t j, int lane) { return get(s.first_out[j], lane); };
  auto out2 = [&](uint32_t j, int lane) { return get(s.second_out[j], lane); };

  // Each voice's sample from its lanes, added in slot order. A plain loop:
  // as a lambda of for_each_voice the cases read the pass's values through
  // its captures, and the loudest blocks took 40% longer.
  for (uint32_t bits = active; bits != 0; bits &= bits - 1) {
    const std::size_t i = static_cast<std::size_t>(__builtin_ctz(bits));
    const uint32_t p = p_of[i];
    switch (static_cast<K>(i)) {
      case K::BD: {
        constexpr int sn = sine_lane(K::BD, 0), a = envelope_lane(K::BD, 0), b = envelope_lane(K::BD, 1);
        constexpr int f = first_filter_lane(K::BD);
        const bool click = p < m.tenth;
        for (uint32_t j = 0; j < k; ++j) {
          const float y = click ? out1(j, f) : 0.0f;
          sum[j] += bass_drum_mix(sine(j, sn), y, gain(j, a), gain(j, b));
        }
        break;
      }
      case K::SD: {
        constexpr int low = sine_lane(K::SD, 0), high = sine_lane(K::SD, 1);
        constexpr int a = envelope_lane(K::SD, 0), b = envelope_lane(K::SD, 1), c = envelope_lane(K::SD, 2);
        constexpr int f = first_filter_lane(K::SD);
        for (uint32_t j = 0; j < k; ++j)
          sum[j] += snare_drum_mix(sine(j, low), sine(j, high), out1(j, f), gain(j, a), gain(j, b),
                                   gain(j, c));
        break;
      }
      case K::LT:
      case K::MT:
      case K::HT:
      case K::LC:
      case K::MC:
      case K::HC: {
        const int sn = sine_lane(K::LT, 0) + static_cast<int>(i - slot(K::LT));
        const int e = envelope_lane(K::LT, 0) + static_cast<int>(i - slot(K::LT));
        for (uint32_t j = 0; j < k; ++j) sum[j] += tom_mix(sine(j, sn), gain(j, e));
        break;
      }
      case K::RS: {
        constexpr int f = first_filter_lane(K::RS);
        for (uint32_t j = 0; j < k; ++j) sum[j] += out1(j, f);
        break;
      }
      case K::CL: {
        constexpr int sn = sine_lane(K::CL, 0), e = envelope_lane(K::CL, 0);
        for (uint32_t j = 0; j < k; ++j) sum[j] += claves_mix(sine(j, sn), gain(j, e));
        break;
      }
      case K::CP: {
        constexpr int a = envelope_lane(K::CP, 0), b = envelope_lane(K::CP, 1), f = first_filter_lane(K::CP);
        const DrumVoice& v = voices[i];
        if (p < m.thirtieth) {
          // The tail rises linearly over the first 30 ms.
          for (uint32_t j = 0; j < k; ++j) {
            const float tail = hand_clap_rising_tail(v.level, p + j, m.thirtieth);
            sum[j] += hand_clap_mix(tail, gain(j, a), out1(j, f));
          }
        } else {
          for (uint32_t j = 0; j < k; ++j)
            sum[j] += hand_clap_mix(gain(j, b), gain(j, a), out1(j, f));
        }
        break;
      }
      case K::MA: {
        constexpr int e = envelope_lane(K::MA, 0), f = second_filter_lane(K::MA, 2);
        for (uint32_t j = 0; j < k; ++j) sum[j] += maracas_mix(out2(j, f), gain(j, e));
        break;
      }
      case K::CB: {
        constexpr int e = envelope_lane(K::CB, 0), f = first_filter_lane(K::CB);
        for (uint32_t j = 0; j < k; ++j) sum[j] += metal_mix(out1(j, f), gain(j, e));
        break;
      }
      case K::CY: {
        constexpr int a = envelope_lane(K::CY, 0), b = envelope_lane(K::CY, 1);
        constexpr int band = second_filter_lane(K::CY, 2), high = second_filter_lane(K::CY, 3);
        for (uint32_t j = 0; j < k; ++j)
          sum[j] += cymbal_mix(out2(j, band), out2(j, high), gain(j, a), gain(j, b));
        break;
      }
      case K::OH:
      case K::CH: {
        const int e = i == slot(K::OH) ? envelope_lane(K::OH, 0) : envelope_lane(K::CH, 0);
        const int f = i == slot(K::OH) ? second_filter_lane(K::OH, 2) : second_filter_lane(K::CH, 2);
        for (uint32_t j = 0; j < k; ++j) sum[j] += metal_mix(out2(j, f), gain(j, e));
        break;
      }
    }
  }

  // A voice that falls silent leaves the lanes.
  for_each_voice(active, [&](std::size_t i) {
    DrumVoice& v = voices[i];
    v.position += k;
    if (ends & (1u << i)) v.length = 0;
    if (v.is_active()) return;
    store_voice(v, i, (r.sources >> i & 1u) != 0, r);
    park_voice(i, r);
    r.loaded &= ~(1u << i);
  });
  return k;
}

uint32_t render_pass_portable(std::array<DrumVoice, kVoiceCount>& voices, uint32_t active,
                              PoolScratch& s, float* __restrict sum, uint32_t k, const Marks& m) {
  return render_pass_with<KernelSet::portable>(voices, active, s, sum, k, m);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) uint32_t render_pass_avx2(
    std::array<DrumVoice, kVoiceCount>& voices, uint32_t active, PoolScratch& s,
    float* __restrict sum, uint32_t k, const Marks& m) {
  return render_pass_with<KernelSet::avx2>(voices, active, s, sum, k, m);
}
#endif

uint32_t render_pass(std::array<DrumVoice, kVoiceCount>& voices, uint32_t active, PoolScratch& s,
                     float* sum, uint32_t k, const Marks& m) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (s.kernels == KernelSet::avx2) return render_pass_avx2(voices, active, s, sum, k, m);
#endif
  return render_pass_portable(voices, active, s, sum, k, m);
}

}  // namespace

PoolMarks::PoolMarks(float rate)
    : quiet(samples(0.04f, rate)),
      tenth(samples(kBassDrumTable.click_s, rate)),
      twentieth(samples(kHandClapTable.strikes_s[1], rate)),
      thirtieth(samples(kHandClapTable.strikes_s[2], rate)),
      bell_segment(samples(kCowBellTable.segment_s, rate)) {}

void ResidentLanes::clear() {
  env = {};
  sines = {};
  noise = NoiseLanes{};
  first = {};
  second = {};
  bell = SquareBankFast<2>(SquareBank<2>{});
  for (SquareBankFast<6>& bank : metal) bank = SquareBankFast<6>(SquareBank<6>{});
  loaded = sources = can_end = monotone = 0;
  edits.fill(0);
  pool = nullptr;
}

void PoolScratch::clear() {
  lanes.clear();
  std::memset(gain, 0, sizeof gain);
  std::memset(sine_argument, 0, sizeof sine_argument);
  std::memset(sine_row_argument, 0, sizeof sine_row_argument);
  std::memset(sine_row, 0, sizeof sine_row);
  std::memset(first_in, 0, sizeof first_in);
  std::memset(first_out, 0, sizeof first_out);
  std::memset(second_out, 0, sizeof second_out);
  std::memset(bank, 0, sizeof bank);
  marks = PoolMarks{};
  marks_rate = 0.0f;
}

void render_pool(std::array<DrumVoice, kVoiceCount>& voices, PoolScratch& scratch, float* sum, uint32_t n) {
  const float rate = voices[0].sample_rate;
  // Lane phases wrap by an integer conversion, exact while a phase plus its
  // step stays far below 2^31 cycles: any rate from 1 Hz up keeps them so.
  if (!(rate >= 1.0f)) {
    for (DrumVoice& v : voices)
      if (v.is_active()) v.render_add(sum, n);
    return;
  }
  if (!(scratch.marks_rate == rate)) {
    scratch.marks = Marks(rate);
    scratch.marks_rate = rate;
  }
  const Marks& marks = scratch.marks;
  ResidentLanes& r = scratch.lanes;
  if (r.pool != voices.data()) {
    r.clear();
    r.pool = voices.data();
  }
  uint32_t done = 0;
  while (done < n) {
    uint32_t active = 0;
    for (std::size_t i = 0; i < kVoiceCount; ++i)
      active |= static_cast<uint32_t>(voices[i].is_active()) << i;
    if (active == 0) break;
    // A trigger or choke since loading: the record is the newer. At a mark
    // the record is brought up to date, for at_position to edit.
    for_each_voice(active & r.loaded, [&](std::size_t i) {
      const DrumVoice& v = voices[i];
      const uint32_t b = 1u << i;
      if (v.edits != r.edits[i]) {
        r.loaded &= ~b;
      } else if ((b & kMarkedVoices) && at_mark(v, marks)) {
        store_voice(voices[i], i, (r.sources & b) != 0, r);
        r.loaded &= ~b;
      }
    });
    uint32_t k = std::min(n - done, kPoolChunk);
    for_each_voice(active, [&](std::size_t i) {
      DrumVoice& v = voices[i];
      k = std::min(k, v.length - v.position);
      if ((1u << i) & kMarkedVoices) k = std::min(k, at_position(v, marks));
    });
    for_each_voice(active & ~r.loaded, [&](std::size_t i) {
      const DrumVoice& v = voices[i];
      const uint32_t b = 1u << i;
      const bool with_sources = source_live(v.kind, active, voices, marks);
      load_voice(v, i, with_sources, r, marks);
      r.loaded |= b;
      r.sources = with_sources ? r.sources | b : r.sources & ~b;
      r.edits[i] = v.edits;
      const Fade fade = fade_of(v, r.env);
      r.can_end = fade.can_end ? r.can_end | b : r.can_end & ~b;
      r.monotone = fade.monotone ? r.monotone | b : r.monotone & ~b;
    });
    done += render_pass(voices, active, scratch, sum + done, k, marks);
  }
  // The records up to date, for whatever reads or edits them next.
  for_each_voice(r.loaded, [&](std::size_t i) { store_voice(voices[i], i, (r.sources >> i & 1u) != 0, r); });
}

}  // namespace zumbak
