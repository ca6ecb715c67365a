#pragma once

// The pool renderer's state and working space: the lanes that carry the
// sounding voices from pass to pass and block to block, and the buffers a
// pass works in. Held by the engine, read and written only by the pool's
// passes on the audio thread.

#include <array>
#include <cstdint>

#include "voices/dsp/kernels.h"
#include "voices/dsp/lane_passes.h"
#include "voices/dsp/lanes.h"
#include "voices/dsp/square_bank_fast.h"
#include "voices/families/drum_voice.h"
#include "voices/pool/fixed_sines.h"
#include "voices/pool/pool_lanes.h"
#include "voices/pool/pool_marks.h"

namespace zumbak {

// Samples rendered per pass.
inline constexpr uint32_t kPoolChunk = 128;

// The voices' lanes between passes and blocks. A voice stays loaded from
// pass to pass until a trigger or choke edits its record, a recipe mark
// changes it, or it falls silent; its record is brought up to date at the
// end of every render_pool call. The lanes of other voices hold zeros or
// stale but finite values that are never read back.
//
// The loaded voices are known by slot and edit count only: a pool whose
// records are changed in any other way (rebuilt, say) needs a fresh scratch.
struct ResidentLanes {
  EnvelopeLanes<pool::kEnvelopeVectors> env{};
  SineLanes<pool::kSineVectors> sines{};
  NoiseLanes noise{};
  BiquadLanes<pool::kFirstFilterVectors> first{};
  BiquadLanes<pool::kSecondFilterVectors> second{};
  // The square banks, one for each voice with one, by the bank's size.
  std::array<SquareBankFast<2>, pool::banks_of_size(2)> banks_of_2{};
  std::array<SquareBankFast<6>, pool::banks_of_size(6)> banks_of_6{};
  uint32_t loaded = 0;                        // voices whose state the lanes hold
  uint32_t sources = 0;                       // of those, the ones whose noise and filters step
  uint32_t can_end = 0;                       // of those, the ones the completion test may end
  uint32_t monotone = 0;                      // and the ones whose envelopes' magnitudes never grow
  std::array<uint32_t, kVoiceCount> edits{};  // each voice's edit count when loaded
  const DrumVoice* pool = nullptr;            // the voices they came from

  // Back to a new value's state, in place.
  void clear();
};

// Working space for the passes. Held by the engine so that nothing is
// cleared or allocated per block.
struct PoolScratch {
  ResidentLanes lanes;
  // The fixed sines' samples, shared and read-only; used where their rate
  // is the pool's, ignored (the sines computed) otherwise or when null.
  const FixedSines* fixed_sines = nullptr;
  // The kernels the passes, their square banks and their sines run with.
  KernelSet kernels = chosen_kernel_set();
  f32v gain[kPoolChunk + 1][pool::kEnvelopeVectors]{};
  f32v sine_argument[kPoolChunk][pool::kSineVectors]{};
  float sine_row_argument[pool::kSineLanes.size() * kPoolChunk]{};  // sounding sines, a row each
  float sine_row[pool::kSineLanes.size() * kPoolChunk]{};
  f32v first_in[kPoolChunk][pool::kFirstFilterVectors]{};
  f32v first_out[kPoolChunk][pool::kFirstFilterVectors]{};
  f32v second_out[kPoolChunk][pool::kSecondFilterVectors]{};
  float bank[kPoolChunk]{};
  PoolMarks marks;
  float marks_rate = 0.0f;  // the rate `marks` were taken at; 0 before any

  // Back to a new value's state, in place (the scratch is too large for a
  // temporary on the audio thread); fixed_sines and kernels are kept.
  void clear();
};

}  // namespace zumbak
