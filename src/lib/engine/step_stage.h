#pragma once
// The sequencer for one block: picks the clock (internal, host or stopped),
// lays the block's positions out as one segment or, at a host loop wrap, two,
// and triggers each sixteenth-note step at the sample where its position
// falls. Steps are counted absolutely from the clock's zero; the pattern step
// is the absolute step mod 16 and the bar is the absolute step / 16.
//
// The stage is driven sample by sample through `run`; `next_due` tells the
// caller the next sample at which `run` can do anything, so that the samples
// in between may be rendered in one go.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "lib/engine/host_position.h"
#include "lib/engine/param_snapshot.h"
#include "lib/engine/sequencer_clock.h"
#include "voices/families/drum_voice.h"

namespace zumbak {

// A sample index that is never reached.
inline constexpr uint32_t kNeverDue = std::numeric_limits<uint32_t>::max();

class StepStage {
 public:
  // Clock selection and segment set-up at the start of a block of n samples
  // at `sample_rate`. Updates the clock as the clock table says; the steps
  // strike `voices`.
  StepStage(SequencerClock& clock, float sample_rate, std::array<DrumVoice, kVoiceCount>& voices,
            const ParamSnapshot& snapshot, const PatternSnapshot& pattern,
            const std::optional<HostPosition>& host, uint32_t n);

  // Triggers every step due at sample i. Call for i = 0, 1, ... in order;
  // samples between `run(i)` and `next_due(i)` may be skipped.
  void run(uint32_t i);

  // The first sample after i at which `run` may trigger a step, or
  // kNeverDue. Valid right after `run(i)`.
  uint32_t next_due(uint32_t i) const { return done_ || pending_ <= i ? kNeverDue : pending_; }

  // Stores the internal clock's position and returns the playing step of
  // the block's last sample (0..15), or -1.
  int32_t finish();

  // Steps per sample in this block.
  double increment() const { return increment_; }

 private:
  struct Segment {
    double start;
    double end;
    double offset;  // sample offset of the segment's start position
  };

  uint32_t offset_of(int64_t step) const;
  void trigger_step(int64_t step);

  SequencerClock& clock_;
  std::array<DrumVoice, kVoiceCount>& voices_;
  const ParamSnapshot& snapshot_;
  const PatternSnapshot& pattern_;
  std::array<Segment, 2> segments_{};
  uint32_t segment_count_ = 1;
  uint32_t segment_ = 0;
  double increment_ = 0.0;
  double loop_start_ = 0.0;  // L0, in steps
  int64_t next_step_ = 0;
  uint32_t last_index_ = 0;
  uint32_t pending_ = 0;  // sample offset of next_step_, once computed
  uint32_t budget_ = 0;   // step positions the block may still visit
  bool active_ = false;
  bool internal_ = false;
  bool done_ = true;
};

// f64 to i64 with saturation; not-a-number gives 0.
int64_t saturating_i64(double x);

}  // namespace zumbak
