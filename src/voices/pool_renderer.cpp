#include "voices/pool_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "voices/attack_ramp.h"
#include "voices/float_math.h"
#include "voices/lane_passes.h"
#include "voices/square_bank.h"
#include "voices/square_bank_fast.h"
#include "voices/timing.h"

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

Envelope& segment_of(DrumVoice& v, int segment) {
  return segment == 0 ? v.env_a : segment == 1 ? v.env_b : v.env_c;
}

Biquad& section_of(DrumVoice& v, int section) {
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

// Calls f(i) for every slot i set in bits, in slot order.
template <class F>
void for_each_voice(uint32_t bits, F f) {
  for (; bits != 0; bits &= bits - 1) f(static_cast<std::size_t>(__builtin_ctz(bits)));
}

using Marks = PoolMarks;

uint32_t until(uint32_t mark, uint32_t position) { return position < mark ? mark - position : kNever; }

// What a recipe does at fixed positions, before the sample there. Returns the
// samples until its next such position, so that a pass never spans one.
uint32_t at_position(DrumVoice& v, const Marks& m) {
  const uint32_t p = v.position;
  switch (v.kind) {
    case K::BD:
      return until(m.tenth, p);
    case K::CP:
      if (p == m.tenth || p == m.twentieth || p == m.thirtieth) v.env_a.value = 1.1f * v.level;
      if (p == m.thirtieth) v.env_b.value = 0.2f * v.level;
      return std::min({until(m.tenth, p), until(m.twentieth, p), until(m.thirtieth, p)});
    case K::CB:
      if (p == m.bell_segment) {
        v.env_a.target = 0.0f;
        v.env_a.coef = time_coef(0.07f, v.sample_rate);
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

using Gains = f32v[kEnvelopeVectors];

bool settled(float value, float target) { return target == 0.0f && std::fabs(value) < 0.000001f; }

// After how many of the k samples the completion test ends the voice;
// kNever when it does not end within them. With a target of 0 and a
// coefficient within [0, 1] an envelope's magnitude never grows, so a voice
// that is not settled after the last sample was not settled before it.
uint32_t completion_end(DrumVoice& v, const EnvelopeLanes<kEnvelopeVectors>& env, const Gains* gain, uint32_t k,
                        uint32_t quiet) {
  const uint64_t p0 = v.position;
  if (p0 + k - 1 <= quiet) return kNever;
  const auto& lanes = kSegmentLanes[slot(v.kind)];
  bool monotone = true;
  for (int s = 0; s < 3; ++s) {
    if (lanes[s] < 0) {
      if (!segment_of(v, s).settled()) return kNever;
      continue;
    }
    const float target = get(env.target, lanes[s]);
    const float coef = get(env.coef, lanes[s]);
    if (target != 0.0f) return kNever;
    monotone = monotone && coef >= 0.0f && coef <= 1.0f;
  }
  auto settled_after = [&](uint32_t j) {
    for (int s = 0; s < 3; ++s)
      if (lanes[s] >= 0 && !settled(get(gain[j + 1], lanes[s]), 0.0f)) return false;
    return true;
  };
  if (monotone && !settled_after(k - 1)) return kNever;
  const uint32_t first = p0 > quiet ? 0 : static_cast<uint32_t>(quiet + 1 - p0);
  for (uint32_t j = first; j < k; ++j)
    if (settled_after(j)) return j + 1;
  return kNever;
}

// The next n sums of the voice's square bank into out, the phases moved on.
template <std::size_t N>
void bank_sums(DrumVoice& v, float* out, uint32_t n) {
  SquareBank<N> start{};
  for (std::size_t i = 0; i < N; ++i) {
    start.phase[i] = v.phase[i];
    start.dt[i] = v.osc_hz[i] / v.sample_rate;
  }
  SquareBankFast<N> bank(start);
  bank.sums(out, n);
  const auto phases = bank.phases();
  for (std::size_t i = 0; i < N; ++i) v.phase[i] = phases[i];
}

// One pass of k samples (fewer when a voice ends earlier); returns the
// samples rendered.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#endif
uint32_t render_pass(std::array<DrumVoice, kVoiceCount>& voices, uint32_t active, PoolScratch& s, float* sum,
                     uint32_t k, const Marks& m) {
  const float rate = voices[0].sample_rate;
  auto live = [&](K voice) { return (active & bit(voice)) != 0; };
  auto source = [&](K voice) { return source_live(voice, active, voices, m); };

  // The envelopes, sines and noise step side by side in one loop.
  EnvelopeLanes<kEnvelopeVectors> env{};
  unsigned env_live = 0;
  for_each_voice(active, [&](std::size_t i) {
    DrumVoice& v = voices[i];
    for (int8_t l : kEnvelopeEntries[i]) {
      if (l < 0) break;
      const EnvelopeLane& lane = kEnvelopeLanes[static_cast<std::size_t>(l)];
      env_live |= 1u << (l / kLaneWidth);
      const Envelope& e = segment_of(v, lane.segment);
      set(env.value, l, e.value);
      set(env.target, l, e.target);
      // The clap's tail waits, unstepped, until its fourth strike.
      const bool waiting = lane.voice == K::CP && lane.segment == 1 && v.position < m.thirtieth;
      set(env.coef, l, waiting ? 0.0f : e.coef);
    }
  });

  NoiseLanes noise{};
  bool noise_live = false;
  SineLanes<kSineVectors> sines{};
  unsigned sine_live = 0;
  auto load_sources = [&] {
    for (std::size_t l = 0; l < kNoiseLanes.size(); ++l) {
      noise_live = noise_live || source(kNoiseLanes[l]);
      noise.state[l] = source(kNoiseLanes[l]) ? voices[slot(kNoiseLanes[l])].noise_state : 1u;
    }
    for_each_voice(active, [&](std::size_t i) {
      const DrumVoice& v = voices[i];
      for (int8_t l : kSineEntries[i]) {
        if (l < 0) break;
        const SineLane& lane = kSineLanes[static_cast<std::size_t>(l)];
        const float hz = lane.fixed_hz != 0.0f ? lane.fixed_hz : v.pitch_hz;
        const float target = lane.fixed_hz != 0.0f ? lane.fixed_hz : v.pitch_target_hz;
        const float coef = lane.fixed_hz != 0.0f ? 0.0f : v.pitch_coef;
        set(sines.phase, l, v.phase[lane.phase]);
        set(sines.hz, l, hz);
        set(sines.target_hz, l, target);
        set(sines.coef, l, coef);
        sine_live |= 1u << (l / kLaneWidth);
      }
    });
  };
  load_sources();
  const f32v rate_lanes = splat(rate);
  // The loops work on copies of the lanes that nothing else can reach, so
  // that the lanes stay in registers while the rows are written.
  auto run_sources = [&](unsigned env_lanes, uint32_t n) {
    EnvelopeLanes<kEnvelopeVectors> e = env;
    SineLanes<kSineVectors> o = sines;
    NoiseLanes z = noise;
    for (uint32_t j = 0; j < n; ++j) {
      e.step(env_lanes, s.gain[j]);
      o.step(sine_live, rate_lanes, s.sine_argument[j]);
      if (noise_live) s.first_in[j][0] = z.step();
    }
    e.hold(env_lanes, s.gain[n]);
    env = e;
    sines = o;
    noise = z;
  };
  run_sources(env_live, k);

  // The voices whose completion test fires on the pass's last sample. When
  // one ends early, the sines and noise go back and run the shorter pass
  // (the envelopes' values up to there are already right).
  uint32_t ends = 0;
  const uint32_t planned = k;
  for (std::size_t i = 0; i < kVoiceCount; ++i) {
    if ((active & (1u << i)) == 0) continue;
    const uint32_t end = completion_end(voices[i], env, s.gain, planned, m.quiet);
    if (end < k) {
      k = end;
      ends = 0;
    }
    if (end == k) ends |= 1u << i;
  }
  if (k < planned) {
    load_sources();
    run_sources(0, k);
  }

  // The sines. When most lanes of the vectors in use sound, the batch takes
  // the vectors as they stand; otherwise the sounding sines' arguments are
  // first copied out, a row each, so that silent lanes cost nothing.
  const float* sine_at[kSineLanes.size()];
  uint32_t sine_stride = 1;
  uint32_t rows = 0;
  for (std::size_t l = 0; l < kSineLanes.size(); ++l) rows += live(kSineLanes[l].voice) ? 1u : 0u;
  const uint32_t lanes_in_use = kLaneWidth * static_cast<uint32_t>(__builtin_popcount(sine_live));
  if (4 * rows >= 3 * lanes_in_use) {
    sin_f_batch(reinterpret_cast<const float*>(s.sine_argument), reinterpret_cast<float*>(s.sine_lanes),
                kLaneWidth * kSineVectors * k);
    sine_stride = kLaneWidth * kSineVectors;
    for (std::size_t l = 0; l < kSineLanes.size(); ++l) sine_at[l] = reinterpret_cast<const float*>(s.sine_lanes) + l;
  } else {
    rows = 0;
    for (std::size_t l = 0; l < kSineLanes.size(); ++l) {
      if (!live(kSineLanes[l].voice)) continue;
      copy_lane(&s.sine_argument[0][l / kLaneWidth], kSineVectors, static_cast<int>(l % kLaneWidth),
                s.sine_row_argument + rows * k, k);
      sine_at[l] = s.sine_row + rows * k;
      ++rows;
    }
    if (rows != 0) sin_f_batch(s.sine_row_argument, s.sine_row, rows * k);
  }
  auto sine = [&](uint32_t j, int lane) { return sine_at[lane][j * sine_stride]; };
  auto gain = [&](uint32_t j, int lane) { return get(s.gain[j], lane); };

  // The sources of the other first sections.
  const AttackRamp ramp(rate);
  const uint32_t p_of[kVoiceCount] = {
      voices[0].position,  voices[1].position,  voices[2].position,  voices[3].position,
      voices[4].position,  voices[5].position,  voices[6].position,  voices[7].position,
      voices[8].position,  voices[9].position,  voices[10].position, voices[11].position,
      voices[12].position, voices[13].position, voices[14].position, voices[15].position,
  };
  if (active & bit(K::RS)) {
    constexpr int low = sine_lane(K::RS, 0), high = sine_lane(K::RS, 1), e = envelope_lane(K::RS, 0);
    constexpr int f = first_filter_lane(K::RS);
    for (uint32_t j = 0; j < k; ++j) set(s.first_in[j], f, (sine(j, low) + sine(j, high)) * gain(j, e));
  }
  if (active & bit(K::CB)) {
    constexpr int f = first_filter_lane(K::CB);
    bank_sums<2>(voices[slot(K::CB)], s.bank, k);
    const uint32_t p = p_of[slot(K::CB)];
    for (uint32_t j = 0; j < k; ++j) set(s.first_in[j], f, ramp.at(p + j) * (s.bank[j] * 0.5f));
  }
  for (K metal : {K::CY, K::OH, K::CH}) {
    if ((active & bit(metal)) == 0) continue;
    const int f = metal == K::CY ? first_filter_lane(K::CY) : metal == K::OH ? first_filter_lane(K::OH)
                                                                             : first_filter_lane(K::CH);
    bank_sums<6>(voices[slot(metal)], s.bank, k);
    const uint32_t p = p_of[slot(metal)];
    for (uint32_t j = 0; j < k; ++j) set(s.first_in[j], f, ramp.at(p + j) * (s.bank[j] / 6.0f));
  }

  // Filter sections, those fed by the sources and those fed by them side by
  // side in one loop.
  BiquadLanes<kFirstFilterVectors> first{};
  BiquadLanes<kSecondFilterVectors> second{};
  auto load = [&](auto& lanes, const auto& table, const auto& entries) {
    unsigned live_vectors = 0;
    for_each_voice(active, [&](std::size_t i) {
     for (int8_t e : entries[i]) {
      if (e < 0) break;
      const FilterLane& f = table[static_cast<std::size_t>(e)];
      if (!source(f.voice)) continue;
      live_vectors |= 1u << (f.lane / kLaneWidth);
      const Biquad& b = section_of(voices[slot(f.voice)], f.section);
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
    });
    return live_vectors;
  };
  auto store = [&](const auto& lanes, const auto& table, const auto& entries) {
    for_each_voice(active, [&](std::size_t i) {
     for (int8_t e : entries[i]) {
      if (e < 0) break;
      const FilterLane& f = table[static_cast<std::size_t>(e)];
      if (!source(f.voice)) continue;
      Biquad& b = section_of(voices[slot(f.voice)], f.section);
      b.x1 = get(lanes.x1, f.lane);
      b.x2 = get(lanes.x2, f.lane);
      b.y1 = get(lanes.y1, f.lane);
      b.y2 = get(lanes.y2, f.lane);
     }
    });
  };
  const unsigned first_live = load(first, kFirstFilterLanes, kFirstFilterEntries);
  const unsigned second_live = load(second, kSecondFilterLanes, kSecondFilterEntries);
  static constexpr int kOwnVector[kFirstFilterVectors] = {0, 1};
  {
    BiquadLanes<kFirstFilterVectors> f = first;
    BiquadLanes<kSecondFilterVectors> g = second;
    for (uint32_t j = 0; j < k; ++j) {
      f.step(first_live, s.first_in[j], kOwnVector, s.first_out[j]);
      g.step(second_live, s.first_out[j], kSecondSource.data(), s.second_out[j]);
    }
    first = f;
    second = g;
  }
  auto out1 = [&](uint32_t j, int lane) { return get(s.first_out[j], lane); };
  auto out2 = [&](uint32_t j, int lane) { return get(s.second_out[j], lane); };

  // Each voice's sample from its lanes, added in slot order.
  for (std::size_t i = 0; i < kVoiceCount; ++i) {
    if ((active & (1u << i)) == 0) continue;
    const uint32_t p = p_of[i];
    switch (static_cast<K>(i)) {
      case K::BD: {
        constexpr int sn = sine_lane(K::BD, 0), a = envelope_lane(K::BD, 0), b = envelope_lane(K::BD, 1);
        constexpr int f = first_filter_lane(K::BD);
        const bool click = p < m.tenth;
        for (uint32_t j = 0; j < k; ++j) {
          const float y = click ? out1(j, f) : 0.0f;
          sum[j] += sine(j, sn) * gain(j, a) + y * gain(j, b);
        }
        break;
      }
      case K::SD: {
        constexpr int low = sine_lane(K::SD, 0), high = sine_lane(K::SD, 1);
        constexpr int a = envelope_lane(K::SD, 0), b = envelope_lane(K::SD, 1), c = envelope_lane(K::SD, 2);
        constexpr int f = first_filter_lane(K::SD);
        for (uint32_t j = 0; j < k; ++j) {
          const float s0 = sine(j, low) * gain(j, a);
          const float body = sine(j, high) * gain(j, b) + s0;
          sum[j] += out1(j, f) * gain(j, c) + body;
        }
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
        for (uint32_t j = 0; j < k; ++j) sum[j] += sine(j, sn) * gain(j, e);
        break;
      }
      case K::RS: {
        constexpr int f = first_filter_lane(K::RS);
        for (uint32_t j = 0; j < k; ++j) sum[j] += out1(j, f);
        break;
      }
      case K::CL: {
        constexpr int sn = sine_lane(K::CL, 0), e = envelope_lane(K::CL, 0);
        for (uint32_t j = 0; j < k; ++j) sum[j] += sine(j, sn) * gain(j, e);
        break;
      }
      case K::CP: {
        constexpr int a = envelope_lane(K::CP, 0), b = envelope_lane(K::CP, 1), f = first_filter_lane(K::CP);
        const DrumVoice& v = voices[i];
        if (p < m.thirtieth) {
          // The tail rises linearly over the first 30 ms.
          for (uint32_t j = 0; j < k; ++j) {
            const float tail = (v.level * 0.2f) * static_cast<float>(p + j) / static_cast<float>(m.thirtieth);
            sum[j] += (tail + gain(j, a)) * out1(j, f);
          }
        } else {
          for (uint32_t j = 0; j < k; ++j) sum[j] += (gain(j, b) + gain(j, a)) * out1(j, f);
        }
        break;
      }
      case K::MA: {
        constexpr int e = envelope_lane(K::MA, 0), f = second_filter_lane(K::MA, 2);
        for (uint32_t j = 0; j < k; ++j) sum[j] += out2(j, f) * gain(j, e);
        break;
      }
      case K::CB: {
        constexpr int e = envelope_lane(K::CB, 0), f = first_filter_lane(K::CB);
        for (uint32_t j = 0; j < k; ++j) sum[j] += out1(j, f) * gain(j, e);
        break;
      }
      case K::CY: {
        constexpr int a = envelope_lane(K::CY, 0), b = envelope_lane(K::CY, 1);
        constexpr int band = second_filter_lane(K::CY, 2), high = second_filter_lane(K::CY, 3);
        for (uint32_t j = 0; j < k; ++j) sum[j] += gain(j, a) * out2(j, band) + gain(j, b) * out2(j, high);
        break;
      }
      case K::OH:
      case K::CH: {
        const int e = i == slot(K::OH) ? envelope_lane(K::OH, 0) : envelope_lane(K::CH, 0);
        const int f = i == slot(K::OH) ? second_filter_lane(K::OH, 2) : second_filter_lane(K::CH, 2);
        for (uint32_t j = 0; j < k; ++j) sum[j] += out2(j, f) * gain(j, e);
        break;
      }
    }
  }

  // Back into the voices.
  for_each_voice(active, [&](std::size_t i) {
    DrumVoice& v = voices[i];
    for (int8_t l : kEnvelopeEntries[i]) {
      if (l < 0) break;
      segment_of(v, kEnvelopeLanes[static_cast<std::size_t>(l)].segment).value = get(s.gain[k], l);
    }
    for (int8_t l : kSineEntries[i]) {
      if (l < 0) break;
      const SineLane& lane = kSineLanes[static_cast<std::size_t>(l)];
      v.phase[lane.phase] = get(sines.phase, l);
      if (lane.fixed_hz == 0.0f) v.pitch_hz = get(sines.hz, l);
    }
  });
  for (std::size_t l = 0; l < kNoiseLanes.size(); ++l)
    if (source(kNoiseLanes[l])) voices[slot(kNoiseLanes[l])].noise_state = noise.state[l];
  store(first, kFirstFilterLanes, kFirstFilterEntries);
  store(second, kSecondFilterLanes, kSecondFilterEntries);
  for (std::size_t i = 0; i < kVoiceCount; ++i) {
    if ((active & (1u << i)) == 0) continue;
    voices[i].position += k;
    if (ends & (1u << i)) voices[i].length = 0;
  }
  return k;
}

}  // namespace

PoolMarks::PoolMarks(float rate)
    : quiet(samples(0.04f, rate)),
      tenth(samples(0.01f, rate)),
      twentieth(samples(0.02f, rate)),
      thirtieth(samples(0.03f, rate)),
      bell_segment(samples(0.015f, rate)) {}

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
  uint32_t done = 0;
  while (done < n) {
    uint32_t k = std::min(n - done, kPoolChunk);
    uint32_t active = 0;
    for (std::size_t i = 0; i < kVoiceCount; ++i) {
      DrumVoice& v = voices[i];
      if (!v.is_active()) continue;
      active |= 1u << i;
      k = std::min({k, v.length - v.position, at_position(v, marks)});
    }
    if (active == 0) return;
    done += render_pass(voices, active, scratch, sum + done, k, marks);
  }
}

}  // namespace zumbak
