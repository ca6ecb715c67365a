#include "lib/engine/step_stage.h"

#include <cmath>

#include "lib/engine/voice_routing.h"
#include "lib/engine/voice_strike.h"

namespace zumbak {

namespace {

// A block of n samples visits at most n + 1 step positions: one per sample,
// and one more where a host loop splits the block. Below one step per sample
// (15 x the sample rate in beats per minute) no block comes near it; a tempo
// beyond that, or a broken host position, costs the audio thread work in
// proportion to the block's length, never more.
constexpr uint32_t kExtraStepsPerBlock = 1;

}  // namespace

int64_t saturating_i64(double x) {
  if (x != x) return 0;
  if (x >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(x);
}

StepStage::StepStage(SequencerClock& clock, float sample_rate,
                     std::array<DrumVoice, kVoiceCount>& voices, const ParamSnapshot& snapshot,
                     const PatternSnapshot& pattern, const std::optional<HostPosition>& host,
                     uint32_t n)
    : clock_(clock), voices_(voices), snapshot_(snapshot), pattern_(pattern) {
  double start = 0.0;
  double tempo = 0.0;
  std::optional<BeatRange> loop;
  if (snapshot.run && !host) {
    if (!clock.internal_running) {
      clock.steps = 0.0;
      clock.last_step = kNoStep;
      clock.internal_running = true;
    }
    start = clock.steps;
    tempo = snapshot.tempo_bpm;
    internal_ = true;
  } else if (host) {
    clock.internal_running = false;
    start = host->beats * 4.0;
    tempo = host->tempo_bpm;
    loop = host->loop_beats;
  } else {
    clock.internal_running = false;
    clock.last_step = kNoStep;
    return;
  }
  active_ = true;

  increment_ = tempo / (static_cast<double>(sample_rate) * 15.0);
  const double end = start + static_cast<double>(n) * increment_;
  last_index_ = n == 0 ? 0 : n - 1;

  segments_[0] = {start, end, 0.0};
  segment_count_ = 1;
  if (loop) {
    const double l0 = loop->start * 4.0;
    const double l1 = loop->end * 4.0;
    if (l1 > start && l1 > l0 && end > l1) {
      segments_[0] = {start, l1, 0.0};
      segments_[1] = {l0, end + l0 - l1, (l1 - start) / increment_};
      segment_count_ = 2;
      loop_start_ = l0;
    }
  }
  next_step_ = saturating_i64(std::ceil(start));
  budget_ = n > UINT32_MAX - kExtraStepsPerBlock ? UINT32_MAX : n + kExtraStepsPerBlock;
  // Positions that are not finite (a host tempo or position that is not a
  // number or infinite, a sample rate of 0) lay out no steps to scan.
  done_ = n == 0 || !std::isfinite(start) || !std::isfinite(end) || !std::isfinite(increment_);
}

uint32_t StepStage::offset_of(int64_t step) const {
  const Segment& s = segments_[segment_];
  const double at = std::round((static_cast<double>(step) - s.start) / increment_ + s.offset);
  if (!(at > 0.0)) return 0;
  if (at >= static_cast<double>(last_index_)) return last_index_;
  return static_cast<uint32_t>(at);
}

void StepStage::run(uint32_t i) {
  while (!done_) {
    if (static_cast<double>(next_step_) >= segments_[segment_].end) {
      if (segment_ + 1 < segment_count_) {
        ++segment_;
        clock_.last_step = kNoStep;
        next_step_ = saturating_i64(std::ceil(loop_start_));
        if (!std::isfinite(segments_[segment_].start) || !std::isfinite(segments_[segment_].end) ||
            !std::isfinite(segments_[segment_].offset)) {
          done_ = true;
        }
        continue;
      }
      done_ = true;
      return;
    }
    pending_ = offset_of(next_step_);
    if (pending_ != i) return;
    if (budget_ == 0) {
      done_ = true;
      return;
    }
    --budget_;
    const int64_t g = next_step_;
    if (g >= 0 && g != clock_.last_step) {
      clock_.last_step = g;
      trigger_step(g);
    }
    if (g == std::numeric_limits<int64_t>::max()) {
      done_ = true;  // no later step can be counted
      return;
    }
    next_step_ = g + 1;
  }
}

void StepStage::trigger_step(int64_t step) {
  // Variation "AB" alternates bars: bit 4 of the absolute step picks B.
  const bool pattern_b = snapshot_.variation == 2 || (snapshot_.variation == 1 && (step & 16) != 0);
  const uint16_t* rows = pattern_.data() + (pattern_b ? kPatternRows : 0);
  const uint16_t bit = static_cast<uint16_t>(1u << (step & 15));
  const float gain = (rows[kAccentRow] & bit) != 0 ? 1.0f + snapshot_.accent : 1.0f;
  for (std::size_t instrument = 0; instrument < kInstruments; ++instrument) {
    if ((rows[instrument + 1] & bit) == 0) continue;
    const routing::RowVoices& v = routing::kRowVoices[instrument];
    strike(voices_, snapshot_.alt[instrument] ? v.alternate : v.plain, snapshot_, gain);
  }
}

int32_t StepStage::finish() {
  const Segment& last = segments_[segment_count_ - 1];
  if (internal_) clock_.steps = last.end;
  if (!active_) return -1;
  const int64_t step = saturating_i64(std::floor(last.end - increment_));
  return step >= 0 ? static_cast<int32_t>(step % 16) : -1;
}

}  // namespace zumbak
