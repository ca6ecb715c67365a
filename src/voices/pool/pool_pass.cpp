#include "voices/pool/pool_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "voices/dsp/attack_ramp.h"
#include "voices/dsp/float_math.h"
#include "voices/dsp/lane_passes.h"
#include "voices/families/families.h"
#include "voices/pool/fixed_sines.h"
#include "voices/pool/lane_rows.h"
#include "voices/pool/pool_layout.h"
#include "voices/pool/pool_load_store.h"

// Lane vectors travel between the inlined helpers of this file only, in
// whatever registers the copy being compiled has.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace zumbak::pool {
namespace {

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

// The first filter vector's inputs: noise in its first lanes, those of the
// voices with noise, and the banks' samples (already in `banks`) in the
// others.
static_assert(first_sections_in(kNoiseVoices | kBankVoices, 0b1u) &&
                  first_sections_in(kSineFedVoices, ~0b1u),
              "the noise and the banks feed the first filter vector, which steps with the "
              "sources; the sections that wait for the sines sit in a vector of their own");
static_assert(kSecondSource[0] == 0 && kSecondSource[1] == 0,
              "the second sections follow the first vector");
// All bits set in the first n lanes.
template <std::size_t... kLane>
constexpr i32v first_lanes_mask(std::size_t n, std::index_sequence<kLane...>) {
  return i32v{(kLane < n ? -1 : 0)...};
}
[[gnu::always_inline]] inline f32v with_noise(const f32v& noise, const f32v& banks) {
  constexpr i32v kNoise =
      first_lanes_mask(kNoiseLanes.size(), std::make_index_sequence<kLaneWidth>{});
  const i32v mixed = (reinterpret_cast<const i32v&>(noise) & kNoise) |
                     (reinterpret_cast<const i32v&>(banks) & ~kNoise);
  return reinterpret_cast<const f32v&>(mixed);
}

using Gains = f32v[kEnvelopeVectors];

bool settled(float value, float target) {
  return target == 0.0f && std::fabs(value) < 0.000001f;
}

// After how many of the k samples the completion test ends the voice;
// kNever when it does not end within them. With a target of 0 and a
// coefficient within [0, 1] an envelope's magnitude never grows, so a voice
// that is not settled after the last sample was not settled before it.
uint32_t completion_end(const DrumVoice& v, Fade fade, const Gains* gain, uint32_t k,
                        uint32_t quiet) {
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

// The vectors that the sources' loop can step the first filter vectors
// with, when nothing else sounds (with more, the loop runs out of
// registers): those of the voices most often heard, first in the layout.
constexpr unsigned kFusedEnvelopeVectors = 0b11u;
constexpr unsigned kFusedSineVectors = 0b1u;
constexpr unsigned kFusedFilterVectors = 0b1u;

// What one pass knows, set up at its start and handed to each step below
// by reference. The steps are force-inlined into the pass, so that these
// stay in registers or on the pass's own stack as locals would.
struct Pass {
  std::array<DrumVoice, kVoiceCount>& voices;
  PoolScratch& s;
  ResidentLanes& r;
  const PoolMarks& m;
  uint32_t active;
  uint32_t k;  // the samples of the pass; fewer once a voice ends earlier
  float rate;
  uint32_t p_of[kVoiceCount];  // each voice's position at the start
  // The vectors that sound, a bit per vector.
  unsigned env_live = 0, sine_live = 0, first_live = 0, second_live = 0;
  bool noise_live = false;
  uint32_t banks = 0;  // the voices with a square bank, a bit per slot
  // Only the vectors most often heard sound: the sources' loop can take the
  // filter sections too.
  bool fuse = false;
  // The first vector of filter sections of each depth that steps with the
  // sources, a bit per vector.
  unsigned first_fused = 0, second_fused = 0;
  // The voices whose completion test ends the pass, a bit per slot.
  uint32_t ends = 0;
  // Each sounding sine lane's row of samples.
  const float* sine_at[kSineLanes.size()] = {};
};

// Which vectors the active voices sound in, and where each voice stands.
[[gnu::always_inline]] inline void find_live(Pass& p) {
  for (std::size_t i = 0; i < kVoiceCount; ++i) p.p_of[i] = p.voices[i].position;
  for_each_voice(p.active, [&](std::size_t i) {
    p.env_live |= kEnvelopeVectorsOf[i];
    p.sine_live |= kSineVectorsOf[i];
  });
  const uint32_t sources = p.active & p.r.sources;
  for_each_voice(sources, [&](std::size_t i) {
    p.first_live |= kFirstVectorsOf[i];
    p.second_live |= kSecondVectorsOf[i];
  });
  p.noise_live = (sources & kNoiseVoices) != 0;
  p.banks = p.active & kBankVoices;
  p.fuse = (p.env_live & ~kFusedEnvelopeVectors) == 0 && (p.sine_live & ~kFusedSineVectors) == 0;
  p.first_fused = p.fuse ? p.first_live & kFusedFilterVectors : 0u;
  p.second_fused = p.fuse ? p.second_live & kFusedFilterVectors : 0u;
}

// The square banks' phases where the pass starts, for a shorter pass to
// start again from: by slot, as many as the voice's bank has.
using BankStart = std::array<std::array<float, 6>, kVoiceCount>;

[[gnu::always_inline]] inline void keep_bank_start(const Pass& p, BankStart& b) {
  for_each_kind(
      p.banks, [&](auto kind) __attribute__((always_inline)) {
        if constexpr (parts(kind).squares > 0) {
          const auto phases = bank_of<kind>(p.r).phases();
          std::copy(phases.begin(), phases.end(), b[slot(kind)].begin());
        }
      });
}

[[gnu::always_inline]] inline void restore_bank_start(Pass& p, const BankStart& b) {
  for_each_kind(
      p.banks, [&](auto kind) __attribute__((always_inline)) {
        if constexpr (parts(kind).squares > 0)
          bank_of<kind>(p.r) =
              bank_at<parts(kind).squares>(p.voices[slot(kind)], b[slot(kind)].data());
      });
}

// A square bank's n samples into s.bank: the family's mean of the bank,
// faded in over the attack ramp. Formed in place, where the ramp has
// reached 1 (and the product would leave it as it is) a vector at a time.
template <KernelSet kSet, K kKind>
[[gnu::always_inline]] inline void run_bank(Pass& p, uint32_t n) {
  using Family = FamilyOf<kKind>;
  const AttackRamp ramp(p.rate);
  const uint32_t at = p.p_of[slot(kKind)];
  float* sums = p.s.bank;
  bank_of<kKind>(p.r).sums(sums, n, kSet);
  uint32_t j = 0;
  for (; j < n && static_cast<float>(at + j) < ramp.ramp_samples; ++j) {
    Family::bank_mean(sums[j]);
    sums[j] = ramp.at(at + j) * sums[j];
  }
  for (; j + kLaneWidth <= n; j += kLaneWidth) {
    f32v v;
    std::memcpy(&v, sums + j, sizeof v);
    Family::bank_mean(v);
    std::memcpy(sums + j, &v, sizeof v);
  }
  for (; j < n; ++j) Family::bank_mean(sums[j]);
}

// The square banks' samples into the first filter vectors' inputs.
template <KernelSet kSet>
[[gnu::always_inline]] inline void run_banks(Pass& p, uint32_t n) {
  for_each_kind(
      p.banks, [&](auto kind) __attribute__((always_inline)) {
        if constexpr (parts(kind).squares > 0) {
          run_bank<kSet, kind>(p, n);
          for (uint32_t j = 0; j < n; ++j)
            set(p.s.first_in[j], first_filter_lane(kind), p.s.bank[j]);
        }
      });
}

// The sources' lanes where the pass starts, for a shorter pass to start
// again from; the envelopes are not among them (see end_early).
struct SourceStart {
  SineLanes<kSineVectors> sines;
  NoiseLanes noise;
  BiquadLanes<1> first, second;
};

// The envelopes (those of env_lanes), sines and noise step side by side in
// one loop, and, when only the vectors most often heard sound, the first
// vector of each depth of filter sections with them, so that their waits
// overlap (with every vector at once the loop would run out of registers).
// The loop works on copies of the lanes that nothing else can reach, so
// that they stay in registers while the rows are written, and puts back
// what it moved.
[[gnu::always_inline]] inline void run_sources(Pass& p, unsigned env_lanes, uint32_t n) {
  static constexpr int kSame[1] = {0};
  PoolScratch& s = p.s;
  ResidentLanes& r = p.r;
  const f32v rate_lanes = splat(p.rate);
  const bool fuse = p.fuse;
  const bool short_steps = r.sines.short_steps(p.rate);
  const unsigned sine_live = p.sine_live, first_fused = p.first_fused,
                 second_fused = p.second_fused;
  const bool noise_live = p.noise_live;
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
}

// The voices whose completion test fires on the pass's last sample. When
// one ends early, everything but the envelopes runs the shorter pass again
// from where it stood; the envelopes' values up to there are already
// right, and they are left where they were after it.
template <KernelSet kSet>
[[gnu::always_inline]] inline void end_early(Pass& p, const BankStart& banks,
                                             const SourceStart& start) {
  ResidentLanes& r = p.r;
  const uint32_t planned = p.k;
  for_each_voice(p.active, [&](std::size_t i) {
    const Fade fade{(r.can_end >> i & 1u) != 0, (r.monotone >> i & 1u) != 0};
    const uint32_t end = completion_end(p.voices[i], fade, p.s.gain, planned, p.m.quiet);
    if (end < p.k) {
      p.k = end;
      p.ends = 0;
    }
    if (end == p.k) p.ends |= 1u << i;
  });
  if (p.k == planned) return;
  restore_bank_start(p, banks);
  run_banks<kSet>(p, p.k);
  r.sines = start.sines;
  r.noise = start.noise;
  put_vector(r.first, 0, start.first);
  put_vector(r.second, 0, start.second);
  run_sources(p, 0, p.k);
  for (int v = 0; v < kEnvelopeVectors; ++v)
    if (p.env_live & (1u << v)) r.env.value[v] = p.s.gain[p.k][v];
}

// The sines, a row each. One of fixed frequency is read from its table;
// the others' arguments are copied out of their lanes and computed in one
// batch, so that silent lanes cost nothing. Every row has a stride of 1,
// which keeps each mixing loop to one version.
template <KernelSet kSet>
[[gnu::always_inline]] inline void find_sine_rows(Pass& p) {
  PoolScratch& s = p.s;
  const uint32_t k = p.k;
  const FixedSines* fixed =
      s.fixed_sines != nullptr && s.fixed_sines->sample_rate() == p.rate ? s.fixed_sines : nullptr;
  uint32_t computed = 0;  // the sounding lanes not read from a table, a bit each
  for_each_voice(p.active & kSineVoices, [&](std::size_t i) {
    const uint32_t at = p.p_of[i];
    for (int8_t lane : kSineEntries[i]) {
      if (lane < 0) break;
      const std::size_t l = static_cast<std::size_t>(lane);
      if (fixed != nullptr && fixed->row(lane) != nullptr && k <= fixed->length(lane) &&
          at <= fixed->length(lane) - k) {
        p.sine_at[l] = fixed->row(lane) + at;
      } else {
        computed |= 1u << l;
      }
    }
  });
  if (computed == 0) return;
  uint32_t rows = 0;
  for_each_bit(computed, [&](std::size_t l) {
    copy_lane(&s.sine_argument[0][l / kLaneWidth], kSineVectors, static_cast<int>(l % kLaneWidth),
              s.sine_row_argument + rows * k, k);
    p.sine_at[l] = s.sine_row + rows * k;
    ++rows;
  });
  sin_f_batch(kSet, s.sine_row_argument, s.sine_row, rows * k);
}

// A voice's first filter input from its sines, by its family's formula.
template <K kKind>
[[gnu::always_inline]] inline void feed_from_sines(Pass& p) {
  const LaneRows<kKind> rows =
      lane_rows<kKind>(p.s, p.voices[slot(kKind)], p.p_of[slot(kKind)], p.m, p.sine_at);
  constexpr int f = first_filter_lane(kKind);
  const uint32_t k = p.k;
  for (uint32_t j = 0; j < k; ++j)
    set(p.s.first_in[j], f, FamilyOf<kKind>::filter_input(rows.at(j)));
}

// The filter sections not stepped with the sources: those fed by sines,
// and any others when the sources' loop could not take them.
[[gnu::always_inline]] inline void run_filters(Pass& p) {
  const unsigned first = p.first_live & ~p.first_fused, second = p.second_live & ~p.second_fused;
  if ((first | second) == 0) return;
  PoolScratch& s = p.s;
  const uint32_t k = p.k;
  for_each_kind(
      p.active & p.r.sources & kSineFedVoices, [&](auto kind) __attribute__((always_inline)) {
        if constexpr (parts(kind).source == FilterSource::sines) feed_from_sines<kind>(p);
      });
  static constexpr int kOwnVector[kFirstFilterVectors] = {0, 1};
  BiquadLanes<kFirstFilterVectors> f = p.r.first;
  BiquadLanes<kSecondFilterVectors> g = p.r.second;
  for (uint32_t j = 0; j < k; ++j) {
    f.step(first, s.first_in[j], kOwnVector, s.first_out[j]);
    g.step(second, s.first_out[j], kSecondSource.data(), s.second_out[j]);
  }
  p.r.first = f;
  p.r.second = g;
}

// A voice's samples by its family's formula over its lanes, added into sum.
template <K kKind>
[[gnu::always_inline]] inline void mix_voice(const Pass& p, float* __restrict sum) {
  const LaneRows<kKind> rows =
      lane_rows<kKind>(p.s, p.voices[slot(kKind)], p.p_of[slot(kKind)], p.m, p.sine_at);
  const uint32_t k = p.k;
  for (uint32_t j = 0; j < k; ++j) sum[j] += FamilyOf<kKind>::mix(rows.at(j));
}

// Each voice's samples, added into sum in slot order.
[[gnu::always_inline]] inline void mix_voices(const Pass& p, float* __restrict sum) {
  for_each_kind(
      p.active, [&](auto kind) __attribute__((always_inline)) { mix_voice<kind>(p, sum); });
}

// The voices move on by the pass; one that falls silent leaves the lanes.
[[gnu::always_inline]] inline void retire_voices(Pass& p) {
  for_each_voice(p.active, [&](std::size_t i) {
    DrumVoice& v = p.voices[i];
    v.position += p.k;
    if (p.ends & (1u << i)) v.length = 0;
    if (v.is_active()) return;
    store_voice(v, i, (p.r.sources >> i & 1u) != 0, p.r);
    park_voice(i, p.r);
    p.r.loaded &= ~(1u << i);
  });
}

// render_pass for one kernel set. The sum is the caller's own buffer, apart
// from the scratch. Compiled once per kernel set (below), each copy with its
// set's instructions. The square banks run first: the first filter
// vector's inputs come from them and the noise alone, so that its sections
// can step with the envelopes.
template <KernelSet kSet>
[[gnu::always_inline]] inline uint32_t render_pass_with(std::array<DrumVoice, kVoiceCount>& voices,
                                                        uint32_t active, PoolScratch& s,
                                                        float* __restrict sum, uint32_t k,
                                                        const PoolMarks& m) {
  Pass p{voices, s, s.lanes, m, active, k, voices[0].sample_rate, {}};
  find_live(p);

  BankStart bank_start;
  keep_bank_start(p, bank_start);
  run_banks<kSet>(p, k);
  const SourceStart source_start{p.r.sines, p.r.noise, vector_of(p.r.first, 0),
                                 vector_of(p.r.second, 0)};
  run_sources(p, p.env_live, k);
  end_early<kSet>(p, bank_start, source_start);

  find_sine_rows<kSet>(p);
  run_filters(p);
  mix_voices(p, sum);
  retire_voices(p);
  return p.k;
}

uint32_t render_pass_portable(std::array<DrumVoice, kVoiceCount>& voices, uint32_t active,
                              PoolScratch& s, float* __restrict sum, uint32_t k,
                              const PoolMarks& m) {
  return render_pass_with<KernelSet::portable>(voices, active, s, sum, k, m);
}

#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target("avx2"))) uint32_t render_pass_avx2(
    std::array<DrumVoice, kVoiceCount>& voices, uint32_t active, PoolScratch& s,
    float* __restrict sum, uint32_t k, const PoolMarks& m) {
  return render_pass_with<KernelSet::avx2>(voices, active, s, sum, k, m);
}
#endif

}  // namespace

uint32_t render_pass(std::array<DrumVoice, kVoiceCount>& voices, uint32_t active, PoolScratch& s,
                     float* sum, uint32_t k, const PoolMarks& m) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (s.kernels == KernelSet::avx2) return render_pass_avx2(voices, active, s, sum, k, m);
#endif
  return render_pass_portable(voices, active, s, sum, k, m);
}

}  // namespace zumbak::pool
