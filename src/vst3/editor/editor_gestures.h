#pragma once
// The editor's way to the host: an EditorContext whose gestures go through
// the host's IComponentHandler (beginEdit, performEdit, endEdit) and whose
// values land in the parameter set. Resizing is the view's own business
// (IPlugFrame::resizeView), so request_resize answers false here. A change
// to the saved state is told through the handler's IComponentHandler2
// (setDirty), where the host's handler offers one. A preset chosen in the
// panel is loaded as the component's state is (setState), the engine told
// through `state_loaded`; the host then hears restartComponent with
// kParamValuesChanged and setDirty.
//
// Threads: the host's main thread only, like every controller call. The
// handler is set by setComponentHandler and held with a reference until it
// is replaced or the instance goes.

#include <functional>
#include <memory>

#include "editor/editor_context.h"
#include "lib/params/parameter_set.h"
#include "vst3/abi/controller.h"

namespace zumbak::vst3 {

class EditorGestures final : public EditorContext {
 public:
  explicit EditorGestures(std::shared_ptr<ParameterSet> params,
                          std::function<void()> state_loaded = {})
      : params_(std::move(params)), state_loaded_(std::move(state_loaded)) {}
  ~EditorGestures() override { set_handler(nullptr); }
  EditorGestures(const EditorGestures&) = delete;
  EditorGestures& operator=(const EditorGestures&) = delete;

  void set_handler(IComponentHandler* handler);

  void begin_gesture(std::size_t index) override;
  void set_normalised(std::size_t index, double normalised) override;
  void end_gesture(std::size_t index) override;
  bool request_resize(uint32_t, uint32_t) override { return false; }
  void mark_dirty() override;
  bool load_preset(const FactoryPreset& preset) override;

 private:
  std::shared_ptr<ParameterSet> params_;
  std::function<void()> state_loaded_;
  IComponentHandler* handler_ = nullptr;
};

}  // namespace zumbak::vst3
