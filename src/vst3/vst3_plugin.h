#pragma once
// One VST3 plug-in instance: a single object that is the component, its
// audio processor and its edit controller at once, as hosts expect of a
// plug-in whose component answers IEditController. Thin glue over the
// format-neutral plug-in object: the controller side and the processor side
// share its one parameter set, so there is nothing to synchronise between
// them.
//
// Threads and order, as VST3 assigns them; a call out of order gets an error
// result or no effect:
// - main thread: initialize, terminate, the bus calls, setupProcessing and
//   setBusArrangements (inactive only), setActive, both sides' state calls,
//   every controller call;
// - audio thread: process (active only); setProcessing may come from either.
// The lifecycle flags are atomics. The plug-in object's engine is claimed
// (`EngineLifecycle`) by setActive, setProcessing and process, so that a
// host calling them at once gets a refusal instead of a torn engine; nothing
// here ever waits. process holds a reference to the instance while it runs,
// so a host that releases it meanwhile frees it only when the block is done.

#include <atomic>
#include <cstdint>
#include <memory>

#include "lib/plugin/engine_lifecycle.h"
#include "lib/plugin/plugin.h"
#include "vst3/abi/controller.h"
#include "vst3/abi/processor.h"
#include "vst3/editor_gestures.h"

namespace zumbak::vst3 {

// IComponent and IEditController both declare setState and getState with the
// same signature; these two layers route each side's calls apart.
class ComponentSide : public IComponent {
 public:
  tresult setState(IBStream* state) final { return set_component_state(state); }
  tresult getState(IBStream* state) final { return get_component_state(state); }

 protected:
  virtual tresult set_component_state(IBStream* state) = 0;
  virtual tresult get_component_state(IBStream* state) = 0;
};

class ControllerSide : public IEditController {
 public:
  tresult setState(IBStream* state) final { return set_controller_state(state); }
  tresult getState(IBStream* state) final { return get_controller_state(state); }

 protected:
  virtual tresult set_controller_state(IBStream* state) = 0;
  virtual tresult get_controller_state(IBStream* state) = 0;
};

class Vst3Plugin final : public ComponentSide,
                         public IAudioProcessor,
                         public IProcessContextRequirements,
                         public ControllerSide {
 public:
  // Made with one reference, which the factory hands to the host.
  Vst3Plugin();
  Vst3Plugin(const Vst3Plugin&) = delete;
  Vst3Plugin& operator=(const Vst3Plugin&) = delete;

  // What the editor attaches to.
  std::shared_ptr<ParameterSet> params() const { return params_; }
  std::shared_ptr<std::atomic<int32_t>> playing_step() const { return core_.playing_step(); }
  EditorContext& editor_context() { return gestures_; }

  // FUnknown
  tresult queryInterface(const TUID interface_id, void** obj) override;
  uint32_t addRef() override;
  uint32_t release() override;

  // IPluginBase, shared by both sides
  tresult initialize(FUnknown* context) override;
  tresult terminate() override;

  // IComponent
  tresult getControllerClassId(TUID class_id) override;
  tresult setIoMode(IoMode mode) override;
  int32_t getBusCount(MediaType type, BusDirection dir) override;
  tresult getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) override;
  tresult getRoutingInfo(RoutingInfo& in_info, RoutingInfo& out_info) override;
  tresult activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) override;
  tresult setActive(TBool state) override;

  // IAudioProcessor
  tresult setBusArrangements(SpeakerArrangement* inputs, int32_t num_ins,
                             SpeakerArrangement* outputs, int32_t num_outs) override;
  tresult getBusArrangement(BusDirection dir, int32_t index,
                            SpeakerArrangement& arrangement) override;
  tresult canProcessSampleSize(int32_t symbolic_sample_size) override;
  uint32_t getLatencySamples() override;
  tresult setupProcessing(ProcessSetup& setup) override;
  tresult setProcessing(TBool state) override;
  tresult process(ProcessData& data) override;
  uint32_t getTailSamples() override;

  // IProcessContextRequirements
  uint32_t getProcessContextRequirements() override;

  // IEditController
  tresult setComponentState(IBStream* state) override;
  int32_t getParameterCount() override;
  tresult getParameterInfo(int32_t param_index, ParameterInfo& info) override;
  tresult getParamStringByValue(ParamID id, ParamValue value_normalized, String128 string) override;
  tresult getParamValueByString(ParamID id, TChar* string, ParamValue& value_normalized) override;
  ParamValue normalizedParamToPlain(ParamID id, ParamValue value_normalized) override;
  ParamValue plainParamToNormalized(ParamID id, ParamValue plain_value) override;
  ParamValue getParamNormalized(ParamID id) override;
  tresult setParamNormalized(ParamID id, ParamValue value) override;
  tresult setComponentHandler(IComponentHandler* handler) override;
  IPlugView* createView(FIDString name) override;

 protected:
  tresult set_component_state(IBStream* state) override;
  tresult get_component_state(IBStream* state) override;
  tresult set_controller_state(IBStream* state) override;
  tresult get_controller_state(IBStream* state) override;

 private:
  // Freed through release only.
  ~Vst3Plugin();

  std::atomic<uint32_t> refs_{1};
  Plugin core_;
  std::shared_ptr<ParameterSet> params_;
  EngineLifecycle engine_;  // active, and the claim on core_'s engine
  EditorGestures gestures_;

  double sample_rate_ = Plugin::kDefaultSampleRate;  // from setupProcessing
  SpeakerArrangement output_arrangement_ = arrangements::kStereo;
  std::atomic<bool> event_bus_active_{true};

  std::atomic<int> initialised_{0};  // initialize calls not yet matched by terminate

  bool initialised() const { return initialised_.load(std::memory_order_acquire) > 0; }
  bool active() const { return engine_.active(); }
};

}  // namespace zumbak::vst3
