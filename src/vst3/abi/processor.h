/*
 * Passes audio, parameter changes and events through one struct per block, ProcessData, which the
 * host fills and process works on. Before that the host settles the bus arrangements and calls
 * setupProcessing while the component is inactive, then switches it on with setActive and
 * setProcessing. The sample size chosen in the set-up decides which pointer of the AudioBusBuffers
 * union is in use.
 */
#pragma once
// The audio processor: bus arrangements, processing set-up and the per-block
// call with its buffers.

#include "vst3/abi/component.h"
#include "vst3/abi/events.h"
#include "vst3/abi/parameter_changes.h"
#include "vst3/abi/process_context.h"
#include "vst3/abi/speakers.h"

namespace zumbak::vst3 {

enum ProcessModes : int32_t { kRealtime = 0, kPrefetch = 1, kOffline = 2 };
enum SymbolicSampleSizes : int32_t { kSample32 = 0, kSample64 = 1 };

inline constexpr uint32_t kNoTail = 0;
inline constexpr uint32_t kInfiniteTail = 0xFFFFFFFF;

struct ProcessSetup {
  int32_t process_mode;
  int32_t symbolic_sample_size;
  int32_t max_samples_per_block;
  double sample_rate;
};

struct AudioBusBuffers {
  int32_t num_channels;
  // One bit per channel, lowest bit first: 3 marks both channels of a stereo bus as silent.
  uint64_t silence_flags;
  union {
    float** channel_buffers32;
    double** channel_buffers64;
  };
};

struct ProcessData {
  int32_t process_mode;
  int32_t symbolic_sample_size;
  // Can be 0 when a host just delivers parameter changes, so process must not count on having
  // samples to write.
  int32_t num_samples;
  int32_t num_inputs;
  int32_t num_outputs;
  AudioBusBuffers* inputs;
  AudioBusBuffers* outputs;
  IParameterChanges* input_parameter_changes;
  IParameterChanges* output_parameter_changes;
  IEventList* input_events;
  IEventList* output_events;
  // Optional, so it has to be tested for null before it is read.
  ProcessContext* process_context;
};

class IAudioProcessor : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);

  // The pointers are arrays of num_ins and num_outs masks, one per bus. After a refusal the host
  // can ask getBusArrangement what the plug-in uses instead.
  virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32_t num_ins,
                                     SpeakerArrangement* outputs, int32_t num_outs) = 0;
  virtual tresult getBusArrangement(BusDirection dir, int32_t index,
                                    SpeakerArrangement& arrangement) = 0;
  virtual tresult canProcessSampleSize(int32_t symbolic_sample_size) = 0;
  virtual uint32_t getLatencySamples() = 0;
  virtual tresult setupProcessing(ProcessSetup& setup) = 0;
  virtual tresult setProcessing(TBool state) = 0;
  virtual tresult process(ProcessData& data) = 0;
  virtual uint32_t getTailSamples() = 0;
};

// Which fields of the process context the plug-in needs the host to fill.
class IProcessContextRequirements : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x2A654303, 0xEF764E3D, 0x95B5FE83, 0x730EF6D0);

  enum Flags : uint32_t {
    kNeedSystemTime = 1 << 0,
    kNeedContinousTimeSamples = 1 << 1,
    kNeedProjectTimeMusic = 1 << 2,
    kNeedBarPositionMusic = 1 << 3,
    kNeedCycleMusic = 1 << 4,
    kNeedSamplesToNextClock = 1 << 5,
    kNeedTempo = 1 << 6,
    kNeedTimeSignature = 1 << 7,
    kNeedChord = 1 << 8,
    kNeedFrameRate = 1 << 9,
    kNeedTransportState = 1 << 10,
  };

  // The result combines Flags with OR: tempo and transport state together give 64 + 1024 = 1088.
  virtual uint32_t getProcessContextRequirements() = 0;
};

static_assert(sizeof(ProcessSetup) == 24);
static_assert(offsetof(ProcessSetup, sample_rate) == 16);
static_assert(sizeof(AudioBusBuffers) == 24);
static_assert(offsetof(AudioBusBuffers, silence_flags) == 8);
static_assert(offsetof(AudioBusBuffers, channel_buffers32) == 16);
// Five 4-byte fields end at 20 and padding brings the first pointer to 24; seven pointers of 8
// bytes then end at 80.
static_assert(sizeof(ProcessData) == 80);
static_assert(offsetof(ProcessData, inputs) == 24);
static_assert(offsetof(ProcessData, input_parameter_changes) == 40);
static_assert(offsetof(ProcessData, input_events) == 56);
static_assert(offsetof(ProcessData, process_context) == 72);

}  // namespace zumbak::vst3
