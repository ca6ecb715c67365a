/*
 * Renders a block one sample at a time in plain scalar code, giving a reference for the engine's
 * block processing. The clock source is settled first and the block's span of steps is cut in two
 * if the host loop wraps inside it. Each sample then takes due pattern steps, then due notes, then
 * mixes the voices through gain and limiter, so a note restarts a voice struck by a step on the
 * same sample. Clock, voices, master gain and peak live in the Engine and carry over between
 * blocks.
 */
#include "reference_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zumbak::testing {

namespace {

// Saturates at the int64 limits and maps not-a-number to 0, since a plain cast of such values is
// undefined. 9.2233720368547758e18 is 2^63.
int64_t to_i64(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (x <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

// Start and end are in steps, with the end excluded; offset is the sample of the block at which
// the segment begins.
struct Segment {
  double start, end, offset;
};

// Row order after the accent row, and the voice each row plays (plain, alt).
constexpr uint8_t kRowVoice[11][2] = {{0, 0},   {1, 1},   {2, 5},   {3, 6},   {4, 7},  {8, 9},
                                      {10, 11}, {12, 12}, {13, 13}, {14, 14}, {15, 15}};
// Each voice's knob row.
constexpr int kRowOfVoice[16] = {0, 1, 2, 3, 4, 2, 3, 4, 5, 5, 6, 6, 7, 8, 9, 10};

int voice_of_note(int note) {
  switch (note) {
    case 36:
      return 0;
    case 37:
      return 8;
    case 38:
      return 1;
    case 39:
      return 10;
    case 41:
      return 2;
    case 42:
      return 15;
    case 45:
      return 3;
    case 46:
      return 14;
    case 48:
      return 4;
    case 49:
      return 13;
    case 56:
      return 12;
    case 62:
      return 5;
    case 63:
      return 6;
    case 64:
      return 7;
    case 70:
      return 11;
    case 75:
      return 9;
    default:
      return -1;
  }
}

void play(Engine& e, int voice, const ParamSnapshot& s, float gain) {
  // Voice 15 cuts voice 14 short, but only when its own level is above 0.
  if (voice == 15 && s.knobs[10].level > 0.0f) e.voices[14].choke(0.005f);
  e.voices[voice].trigger(s.knobs[kRowOfVoice[voice]], gain);
}

void trigger_step(Engine& e, int64_t g, const ParamSnapshot& s, const PatternSnapshot& pattern) {
  int p = 0;
  if (s.variation == 2) p = 1;
  // Bit 4 of the step number alternates the patterns: steps 0-15 use 0, 16-31 use 1, 32-47 use 0
  // again.
  if (s.variation == 1) p = (g & 16) ? 1 : 0;
  const uint16_t bit = static_cast<uint16_t>(1u << (g % 16));
  const float gain = (pattern[p * 12] & bit) ? 1.0f + s.accent : 1.0f;
  // Rising order matters: row 11 comes after row 10, so on a shared step voice 15 chokes the voice
  // 14 just struck.
  for (int row = 1; row <= 11; ++row) {
    if (!(pattern[p * 12 + row] & bit)) continue;
    play(e, kRowVoice[row - 1][s.alt[row - 1] ? 1 : 0], s, gain);
  }
}

}  // namespace

int32_t process_block_reference(Engine& e, float* out, uint32_t n, const ParamSnapshot& s,
                                const PatternSnapshot& pattern,
                                const std::optional<HostPosition>& host,
                                const NoteTrigger* triggers, uint32_t count) {
  bool active = true;
  bool internal = false;
  double start = 0.0;
  double tempo = 0.0;
  if (s.run && !host && !e.clock.internal_running) {
    e.clock.steps = 0.0;
    // No step number can equal this minimum, so step 0 is not taken for a repeat.
    e.clock.last_step = std::numeric_limits<int64_t>::min();
    e.clock.internal_running = true;
    start = 0.0;
    tempo = s.tempo_bpm;
    internal = true;
  } else if (s.run && !host) {
    start = e.clock.steps;
    tempo = s.tempo_bpm;
    internal = true;
  } else if (host) {
    e.clock.internal_running = false;
    start = host->beats * 4.0;
    tempo = host->tempo_bpm;
  } else {
    e.clock.internal_running = false;
    e.clock.last_step = std::numeric_limits<int64_t>::min();
    active = false;
  }

  // Steps per sample at four steps a beat: 120 BPM at 48000 Hz gives 1/6000, or 6000 samples a
  // step.
  const double increment = tempo / (static_cast<double>(e.sample_rate) * 15.0);
  const double end = start + static_cast<double>(n) * increment;
  const uint32_t last_index = n == 0 ? 0 : n - 1;
  Segment segments[2] = {{start, end, 0.0}, {}};
  int segment_count = 1;
  double l0 = 0.0;
  if (host && host->loop_beats) {
    l0 = host->loop_beats->start * 4.0;
    const double l1 = host->loop_beats->end * 4.0;
    // With a loop of steps 0 to 16, a block from 15.5 to 16.5 becomes 15.5-16 and 0-0.5, the
    // second starting 0.5 / increment samples in.
    if (l1 > start && l1 > l0 && end > l1) {
      segments[0] = {start, l1, 0.0};
      segments[1] = {l0, end + l0 - l1, (l1 - start) / increment};
      segment_count = 2;
    }
  }
  int64_t next = to_i64(std::ceil(start));
  int segment = 0;
  bool scanning = active;

  const float gain_coef = 1.0f - std::exp(-1.0f / (0.01f * e.sample_rate));
  const float peak_coef = 1.0f - std::exp(-1.0f / (0.05f * e.sample_rate));
  uint32_t note_index = 0;

  for (uint32_t i = 0; i < n; ++i) {
    // Step stage.
    while (scanning) {
      if (static_cast<double>(next) >= segments[segment].end) {
        if (segment + 1 < segment_count) {
          ++segment;
          // Forgetting the last step lets a one-step loop play the same step number again after
          // the wrap.
          e.clock.last_step = std::numeric_limits<int64_t>::min();
          next = to_i64(std::ceil(l0));
          continue;
        }
        scanning = false;
        break;
      }
      const Segment& seg = segments[segment];
      // Rounding can land on n itself; the clamp below keeps that step on the last sample instead
      // of losing it.
      double at = std::round((static_cast<double>(next) - seg.start) / increment + seg.offset);
      uint32_t offset = at <= 0.0                               ? 0u
                        : at >= static_cast<double>(last_index) ? last_index
                                                                : static_cast<uint32_t>(at);
      if (offset != i) break;
      const int64_t g = next;
      // Steps before zero stay silent, and a step already played at the end of the previous block
      // is not struck twice.
      if (g >= 0 && g != e.clock.last_step) {
        e.clock.last_step = g;
        trigger_step(e, g, s, pattern);
      }
      next = g + 1;
    }
    // Note stage.
    while (note_index < count && triggers[note_index].timing <= i) {
      const NoteTrigger& t = triggers[note_index];
      const int voice = voice_of_note(t.note);
      if (voice >= 0) play(e, voice, s, t.velocity >= 100 ? 1.0f + s.accent : 1.0f);
      ++note_index;
    }
    // Mixing stage.
    float sum = 0.0f;
    for (DrumVoice& v : e.voices) {
      if (v.is_active()) sum += v.next_sample();
    }
    e.master_gain = e.master_gain + (s.master - e.master_gain) * gain_coef;
    if (std::fabs(s.master - e.master_gain) < 0.000001f) e.master_gain = s.master;
    const float y = sum * e.master_gain;
    e.peak = e.peak + (std::fabs(y) - e.peak) * peak_coef;
    // The peak rises at once and falls by the follower above.
    e.peak = std::max(e.peak, std::fabs(y));
    if (e.peak < 0.000001f) e.peak = 0.0f;
    // Decibels above -1 dBFS; the floor avoids the logarithm of zero. A peak of 2 is 7.02 over,
    // giving a gain of about 0.464 and an output near 0.93.
    const float over = 20.0f * std::log10(std::max(e.peak, 0.000001f)) + 1.0f;
    const float lim = over > 0.0f ? std::pow(10.0f, -0.95f * over / 20.0f) : 1.0f;
    out[i] = std::clamp(y * lim, -1.0f, 1.0f);
  }

  const Segment& last = segments[segment_count - 1];
  if (internal) e.clock.steps = last.end;
  // The step under the last sample: an end of exactly 16 still reports 15. The result is -1 when
  // stopped or before step 0.
  const int64_t p = to_i64(std::floor(last.end - increment));
  return active && p >= 0 ? static_cast<int32_t>(p % 16) : -1;
}

}  // namespace zumbak::testing
