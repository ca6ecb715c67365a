/*
 * Holds the snapshot of transport, tempo and position that ProcessData points to. A reader tests a
 * field's bit in state before using an optional field, since its content means nothing while the
 * bit is clear. These bits are numbered apart from those of IProcessContextRequirements: tempo is
 * bit 10 here and bit 6 there.
 */
#pragma once
// Where the host's transport stands at a block's first sample.

#include "vst3/abi/base.h"

namespace zumbak::vst3 {

struct Chord {
  uint8_t key_note;
  uint8_t root_note;
  int16_t chord_mask;
};

struct FrameRate {
  uint32_t frames_per_second;
  uint32_t flags;
};

struct ProcessContext {
  // Which of the optional fields hold a value, and the transport state.
  enum StatesAndFlags : uint32_t {
    kPlaying = 1 << 1,
    // Says that looping is on, whereas kCycleValid says that cycle_start_music and cycle_end_music
    // hold values; neither bit implies the other.
    kCycleActive = 1 << 2,
    kRecording = 1 << 3,
    kSystemTimeValid = 1 << 8,
    kProjectTimeMusicValid = 1 << 9,
    kTempoValid = 1 << 10,
    kBarPositionValid = 1 << 11,
    kCycleValid = 1 << 12,
    kTimeSigValid = 1 << 13,
    kSmpteValid = 1 << 14,
    kClockValid = 1 << 15,
    kContTimeValid = 1 << 17,
    kChordValid = 1 << 18,
  };

  uint32_t state;
  double sample_rate;
  int64_t project_time_samples;  // always valid
  int64_t system_time;
  int64_t continous_time_samples;
  double project_time_music;  // quarter notes
  double bar_position_music;
  double cycle_start_music;
  double cycle_end_music;
  double tempo;
  int32_t time_sig_numerator;
  int32_t time_sig_denominator;
  Chord chord;
  int32_t smpte_offset_subframes;
  FrameRate frame_rate;
  int32_t samples_to_next_clock;
};

// Four bytes of padding after state bring sample_rate to 8; samples_to_next_clock ends at 108 and
// padding rounds the size up to 112.
static_assert(sizeof(ProcessContext) == 112);
static_assert(offsetof(ProcessContext, sample_rate) == 8);
static_assert(offsetof(ProcessContext, project_time_music) == 40);
static_assert(offsetof(ProcessContext, cycle_start_music) == 56);
static_assert(offsetof(ProcessContext, tempo) == 72);
static_assert(offsetof(ProcessContext, chord) == 88);
static_assert(offsetof(ProcessContext, frame_rate) == 96);
static_assert(offsetof(ProcessContext, samples_to_next_clock) == 104);

}  // namespace zumbak::vst3
