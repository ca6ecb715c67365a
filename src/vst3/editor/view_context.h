#pragma once
// The editor context of one opening of the VST3 view: gestures go to the
// plug-in's `EditorGestures` (IComponentHandler), resize requests to the
// view (`ResizeTarget`, which asks the host's IPlugFrame::resizeView). The
// panel's message handler holds it; the view detaches it when it closes,
// after which it asks nothing of anyone.
//
// Threads: the host's main thread only.

#include "editor/editor_context.h"

namespace zumbak::vst3 {

// What takes the panel's resize requests (points): true when the host
// accepted the new size.
class ResizeTarget {
 public:
  virtual bool request_host_resize(uint32_t width, uint32_t height) = 0;

 protected:
  ~ResizeTarget() = default;
};

class ViewContext final : public EditorContext {
 public:
  ViewContext(EditorContext& gestures, ResizeTarget& view) : gestures_(&gestures), view_(&view) {}

  void begin_gesture(std::size_t index) override;
  void set_normalised(std::size_t index, double normalised) override;
  void end_gesture(std::size_t index) override;
  bool request_resize(uint32_t width, uint32_t height) override;
  void mark_dirty() override;
  bool load_preset(const FactoryPreset& preset) override;

  void detach() {
    gestures_ = nullptr;
    view_ = nullptr;
  }

 private:
  EditorContext* gestures_;
  ResizeTarget* view_;
};

}  // namespace zumbak::vst3
