#pragma once
// One instance created from the loaded module, held through the interfaces a
// host uses: the component, its audio processor and its edit controller (the
// same object). Dropping it switches processing off, deactivates,
// terminates and releases every reference in that order.

#include <cstdint>
#include <optional>
#include <vector>

#include "support/stereo_block.h"
#include "support/vst3/block_inputs.h"
#include "support/vst3/memory_stream.h"
#include "support/vst3/vst3_module.h"
#include "vst3/abi/controller.h"
#include "vst3/abi/processor.h"

namespace zumbak::testing {

class HostedVst3 {
 public:
  explicit HostedVst3(Vst3Module& module);
  ~HostedVst3();
  HostedVst3(const HostedVst3&) = delete;
  HostedVst3& operator=(const HostedVst3&) = delete;

  bool created() const {
    return component != nullptr && processor != nullptr && controller != nullptr;
  }

  // initialize, setupProcessing, setActive(true) and setProcessing(true).
  bool bring_up(double sample_rate, int32_t max_block = 4096);

  // One block into out's channels: all of them, or only the first `frames`
  // samples when given (at most out's length).
  vst3::tresult process(StereoBlock& out, vst3::IEventList* events = nullptr,
                        vst3::IParameterChanges* changes = nullptr,
                        vst3::ProcessContext* context = nullptr,
                        std::optional<int32_t> frames = std::nullopt);

  // The component's state as the host saves it, and loading a text.
  std::string save();
  vst3::tresult load(std::string_view text);

  vst3::IComponent* component = nullptr;
  vst3::IAudioProcessor* processor = nullptr;
  vst3::IEditController* controller = nullptr;

 private:
  bool initialised_ = false;
  bool active_ = false;
};

}  // namespace zumbak::testing
