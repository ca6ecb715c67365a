/*
 * Drives one plug-in instance through the VST3 life cycle: create, initialise, set up, activate,
 * process, then undo those steps. Two flags record how far bring_up got, so the destructor
 * reverses just the steps that succeeded. The module passed in must outlive this object, since the
 * destructor still calls into the library's code.
 */
#include "support/vst3/hosted_vst3.h"

#include "lib/base/identity.h"

namespace zumbak::testing {

HostedVst3::HostedVst3(Vst3Module& module) {
  vst3::IPluginFactory* factory = module.factory();
  // Every early return leaves the interface pointers null, which created() reports as false.
  if (factory == nullptr) return;
  void* obj = nullptr;
  if (factory->createInstance(identity::kVst3ClassId.data(), vst3::IComponent::iid.data(), &obj) !=
      vst3::kResultOk) {
    return;
  }
  component = static_cast<vst3::IComponent*>(obj);
  // Each successful query adds a reference to the one createInstance gave, hence the separate
  // releases in the destructor.
  processor = query_interface<vst3::IAudioProcessor>(component);
  controller = query_interface<vst3::IEditController>(component);
}

HostedVst3::~HostedVst3() {
  // Also covers a bring_up whose last call, setProcessing(true), failed: the component is active
  // by then and has to be deactivated.
  if (active_) {
    processor->setProcessing(false);
    component->setActive(false);
  }
  if (initialised_) component->terminate();
  if (controller != nullptr) controller->release();
  if (processor != nullptr) processor->release();
  if (component != nullptr) component->release();
}

bool HostedVst3::bring_up(double sample_rate, int32_t max_block) {
  if (!created() || component->initialize(nullptr) != vst3::kResultOk) return false;
  // Set at once, so that a failure in a later step still leads to terminate().
  initialised_ = true;
  vst3::ProcessSetup setup{vst3::kRealtime, vst3::kSample32, max_block, sample_rate};
  if (processor->setupProcessing(setup) != vst3::kResultOk) return false;
  if (component->setActive(true) != vst3::kResultOk) return false;
  active_ = true;
  return processor->setProcessing(true) == vst3::kResultOk;
}

vst3::tresult HostedVst3::process(StereoBlock& out, vst3::IEventList* events,
                                  vst3::IParameterChanges* changes, vst3::ProcessContext* context,
                                  std::optional<int32_t> frames) {
  // The channel array and the bus live on this stack frame, so the plug-in may use them only
  // during the call.
  float* channels[2] = {out.left.data(), out.right.data()};
  vst3::AudioBusBuffers bus{};
  bus.num_channels = 2;
  bus.channel_buffers32 = channels;
  vst3::ProcessData data{};
  data.process_mode = vst3::kRealtime;
  data.symbolic_sample_size = vst3::kSample32;
  // An explicit 0 is kept as a block of no samples; only an absent value means the full length.
  data.num_samples = frames.value_or(static_cast<int32_t>(out.left.size()));
  data.num_outputs = 1;
  data.outputs = &bus;
  data.input_events = events;
  data.input_parameter_changes = changes;
  data.process_context = context;
  return processor->process(data);
}

std::string HostedVst3::save() {
  MemoryStream stream;
  // A failed getState gives an empty string, the same as a state with no bytes.
  return component->getState(&stream) == vst3::kResultOk ? stream.text() : std::string();
}

vst3::tresult HostedVst3::load(std::string_view text) {
  MemoryStream stream(text);
  return component->setState(&stream);
}

}  // namespace zumbak::testing
