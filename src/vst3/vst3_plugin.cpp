// Identity, reference counting and the life cycle: initialize, setupProcessing,
// setActive and setProcessing mapped onto the plug-in object's initialise and
// reset, and the per-block process call.

#include "vst3/vst3_plugin.h"

#include <algorithm>

#include "lib/plugin/output_channels.h"
#include "lib/plugin/refused_block.h"
#include "vst3/process_inputs.h"

namespace zumbak::vst3 {

namespace {

// Holds a reference for the length of a scope.
class ScopedReference {
 public:
  explicit ScopedReference(FUnknown& object) : object_(object) { object_.addRef(); }
  ~ScopedReference() { object_.release(); }
  ScopedReference(const ScopedReference&) = delete;
  ScopedReference& operator=(const ScopedReference&) = delete;

 private:
  FUnknown& object_;
};

// The channels of a block: its first output bus's. A block of no samples
// writes nothing, so it may come without buffers.
void use_outputs(ProcessData& data, OutputChannels& out) {
  if (data.num_samples == 0) {
    out.use_no_samples();
    return;
  }
  if (data.outputs == nullptr || data.num_outputs < 1) return;
  AudioBusBuffers& bus = data.outputs[0];
  bus.silence_flags = 0;
  out.use_bus(bus.channel_buffers32, static_cast<uint32_t>(std::max(bus.num_channels, 0)),
              static_cast<uint32_t>(data.num_samples));
}

// Silence in whatever output channels a refused block brought, so that no
// stale or undefined samples go out; within the bound of refused_block.h.
void silence_outputs(const ProcessData& data) {
  if (data.num_samples <= 0 || data.outputs == nullptr || data.symbolic_sample_size != kSample32) {
    return;
  }
  const auto buses = static_cast<uint32_t>(std::max(data.num_outputs, 0));
  silence_buses(buses, static_cast<uint32_t>(data.num_samples), [&data](uint32_t b) {
    const AudioBusBuffers& bus = data.outputs[b];
    return OutputBus{bus.channel_buffers32, static_cast<uint64_t>(std::max(bus.num_channels, 0))};
  });
}

}  // namespace

Vst3Plugin::Vst3Plugin()
    : params_(core_.params()),
      engine_(core_),
      gestures_(params_, [this] { engine_.state_loaded(); }) {}

Vst3Plugin::~Vst3Plugin() = default;

tresult Vst3Plugin::queryInterface(const TUID interface_id, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  void* found = nullptr;
  if (FUnknown::iid.matches(interface_id) || IPluginBase::iid.matches(interface_id) ||
      IComponent::iid.matches(interface_id)) {
    found = static_cast<IComponent*>(this);
  } else if (IAudioProcessor::iid.matches(interface_id)) {
    found = static_cast<IAudioProcessor*>(this);
  } else if (IProcessContextRequirements::iid.matches(interface_id)) {
    found = static_cast<IProcessContextRequirements*>(this);
  } else if (IEditController::iid.matches(interface_id)) {
    found = static_cast<IEditController*>(this);
  }
  *obj = found;
  if (found == nullptr) return kNoInterface;
  addRef();
  return kResultOk;
}

uint32_t Vst3Plugin::addRef() {
  return refs_.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t Vst3Plugin::release() {
  const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

tresult Vst3Plugin::initialize(FUnknown*) {
  // A host may initialise the component and the controller, which are this
  // one object; each call is matched by a terminate.
  initialised_.fetch_add(1, std::memory_order_acq_rel);
  return kResultOk;
}

tresult Vst3Plugin::terminate() {
  int n = initialised_.load(std::memory_order_acquire);
  while (n > 0 && !initialised_.compare_exchange_weak(n, n - 1)) {
  }
  if (n <= 0) return kResultFalse;
  if (n == 1) {
    engine_.drop_active();
    gestures_.set_handler(nullptr);
  }
  return kResultOk;
}

tresult Vst3Plugin::setupProcessing(ProcessSetup& setup) {
  if (active()) return kResultFalse;
  if (canProcessSampleSize(setup.symbolic_sample_size) != kResultTrue) return kResultFalse;
  if (!Plugin::usable_sample_rate(setup.sample_rate)) return kInvalidArgument;
  sample_rate_ = setup.sample_rate;
  return kResultOk;
}

tresult Vst3Plugin::setActive(TBool state) {
  if (!initialised()) return kNotInitialized;
  if (!state) {
    engine_.drop_active();
    return kResultOk;
  }
  if (active()) return kResultOk;
  // The rate was checked by setupProcessing: only a claimed engine refuses.
  return engine_.activate(sample_rate_) ? kResultOk : kResultFalse;
}

tresult Vst3Plugin::setProcessing(TBool state) {
  if (!state) return kResultOk;
  if (!active()) return kNotInitialized;
  return engine_.reset() ? kResultOk : kResultFalse;
}

tresult Vst3Plugin::canProcessSampleSize(int32_t symbolic_sample_size) {
  return symbolic_sample_size == kSample32 ? kResultTrue : kResultFalse;
}

uint32_t Vst3Plugin::getLatencySamples() {
  return 0;
}

// The sequencer plays on its own clock without any input, so the host is to
// keep calling process for as long as the plug-in is active.
uint32_t Vst3Plugin::getTailSamples() {
  return kInfiniteTail;
}

uint32_t Vst3Plugin::getProcessContextRequirements() {
  using R = IProcessContextRequirements;
  return R::kNeedProjectTimeMusic | R::kNeedBarPositionMusic | R::kNeedCycleMusic | R::kNeedTempo |
         R::kNeedTimeSignature | R::kNeedTransportState;
}

tresult Vst3Plugin::process(ProcessData& data) {
  if (!active()) {
    silence_outputs(data);
    return kNotInitialized;
  }
  if (data.num_samples < 0 || data.symbolic_sample_size != kSample32) return kInvalidArgument;
  ScopedReference keep(*static_cast<IComponent*>(this));
  const EngineClaim claim = engine_.claim_for_block();
  if (!claim) {
    silence_outputs(data);
    return kResultFalse;
  }

  apply_parameter_changes(data.input_parameter_changes, *params_);
  const Transport transport = transport_from_context(data.process_context);
  EventQueue notes(event_bus_active_.load(std::memory_order_relaxed) ? data.input_events : nullptr,
                   data.num_samples);
  OutputChannels out;
  use_outputs(data, out);
  const ProcessStatus status = core_.process(
      out.data(), out.count(), static_cast<uint32_t>(data.num_samples), transport, notes);
  // A block without any output bus has nothing to write; one whose bus the
  // engine cannot take goes out silent and is refused.
  if (status == ProcessStatus::KeepAlive || data.outputs == nullptr || data.num_outputs < 1) {
    return kResultOk;
  }
  silence_outputs(data);
  return kInvalidArgument;
}

}  // namespace zumbak::vst3
