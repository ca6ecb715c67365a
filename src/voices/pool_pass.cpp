#include "voices/pool_pass.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>

#include "voices/attack_ramp.h"
#include "voices/bass_drum.h"
#include "voices/clap_maracas.h"
#include "voices/fixed_sines.h"
#include "voices/float_math.h"
#include "voices/lane_passes.h"
#include "voices/metallic.h"
#include "voices/pool_layout.h"
#include "voices/pool_load_store.h"
#include "voices/rim_claves.h"
#include "voices/snare_drum.h"
#include "voices/toms.h"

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

// The first filter vector's inputs: noise in the lanes of the voices with
// noise, the banks' samples (already in `banks`) in the others.
static_assert(kNoiseLanes.size() == 4 && first_filter_lane(K::CB) >= 4 &&
                  first_filter_lane(K::CY) < kLaneWidth && first_filter_lane(K::OH) < kLaneWidth &&
                  first_filter_lane(K::CH) < kLaneWidth,
              "noise feeds lanes 0 to 3 of the first filter vector, the banks the rest of it");
static_assert(kFirstFilterVectors == 2 && first_filter_lane(K::RS) >= kLaneWidth,
              "only the rim shot's section waits for the sines");
static_assert(kSecondSource[0] == 0 && kSecondSource[1] == 0,
              "the second sections follow the first vector");
[[gnu::always_inline]] inline f32v with_noise(const f32v& noise, const f32v& banks) {
  constexpr i32v kNoise = {-1, -1, -1, -1, 0, 0, 0, 0};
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

// render_pass for one kernel set. The sum is the caller's own buffer, apart
// from the scratch. Compiled once per kernel set (below), each copy with its
// set's instructions.
template <KernelSet kSet>
[[gnu::always_inline]] inline uint32_t render_pass_with(std::array<DrumVoice, kVoiceCount>& voices,
                                                        uint32_t active, PoolScratch& s,
                                                        float* __restrict sum, uint32_t k,
                                                        const PoolMarks& m) {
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
  const FixedSines* fixed =
      s.fixed_sines != nullptr && s.fixed_sines->sample_rate() == rate ? s.fixed_sines : nullptr;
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
      constexpr int low = sine_lane(K::RS, 0), high = sine_lane(K::RS, 1),
                    e = envelope_lane(K::RS, 0);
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
        constexpr int sn = sine_lane(K::BD, 0), a = envelope_lane(K::BD, 0),
                      b = envelope_lane(K::BD, 1);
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
        constexpr int a = envelope_lane(K::SD, 0), b = envelope_lane(K::SD, 1),
                      c = envelope_lane(K::SD, 2);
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
        constexpr int a = envelope_lane(K::CP, 0), b = envelope_lane(K::CP, 1),
                      f = first_filter_lane(K::CP);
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
        const int f =
            i == slot(K::OH) ? second_filter_lane(K::OH, 2) : second_filter_lane(K::CH, 2);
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
