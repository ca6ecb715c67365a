#pragma once
// One call of the audio callback: the block's length, its transport, its
// audio buffers and its event lists, and the status the plug-in answers.

#include "clap/abi/basics.h"
#include "clap/abi/events.h"

namespace zumbak::clap {

using ProcessStatus = int32_t;
inline constexpr ProcessStatus kProcessError = 0;
// Keep calling, silent or not.
inline constexpr ProcessStatus kProcessContinue = 1;
// The host may stop calling while the input is quiet and the output silent.
inline constexpr ProcessStatus kProcessContinueIfNotQuiet = 2;
inline constexpr ProcessStatus kProcessTail = 3;
inline constexpr ProcessStatus kProcessSleep = 4;

// The channels of one port. data32 or data64 is set, as the port allows.
struct AudioBuffer {
  float** data32;
  double** data64;
  uint32_t channel_count;
  uint32_t latency;
  uint64_t constant_mask;  // bit n: channel n holds one value throughout
};

struct Process {
  int64_t steady_time;  // sample counter, -1 when unknown
  uint32_t frames_count;
  const EventTransport* transport;  // null when the host has none (e.g. offline)
  const AudioBuffer* audio_inputs;
  AudioBuffer* audio_outputs;
  uint32_t audio_inputs_count;
  uint32_t audio_outputs_count;
  const InputEvents* in_events;
  const OutputEvents* out_events;
};

#if defined(__LP64__)
static_assert(sizeof(AudioBuffer) == 32);
static_assert(offsetof(AudioBuffer, channel_count) == 16);
static_assert(offsetof(AudioBuffer, constant_mask) == 24);
static_assert(sizeof(Process) == 64);
static_assert(offsetof(Process, frames_count) == 8 && offsetof(Process, transport) == 16);
static_assert(offsetof(Process, audio_outputs) == 32);
static_assert(offsetof(Process, audio_inputs_count) == 40);
static_assert(offsetof(Process, in_events) == 48 && offsetof(Process, out_events) == 56);
#endif

}  // namespace zumbak::clap
