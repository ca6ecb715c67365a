#pragma once
// The VST3 test host with an editor window: the in-process host's instance
// of the built bundle, active and processing, with the fake frame and run
// loop a Linux host hands a view (the run loop's timers fired on each tick,
// no descriptor watch, resizeView answered by resizing the parent window
// and calling onSize), a component handler that records the editor's
// gestures, and the X11 window the editor opens into. The test is the
// host's main thread and also plays its audio thread between ticks.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor_e2e/x_parent.h"
#include "support/vst3/component_handler.h"
#include "support/vst3/fake_frame.h"
#include "support/vst3/hosted_vst3.h"
#include "vst3/abi/view.h"

namespace zumbak::testing {

struct Vst3GuiHostOptions {
  bool accept_resize = true;
};

class Vst3GuiHost {
 public:
  Vst3GuiHost(Vst3Module& module, Vst3GuiHostOptions options = {});
  ~Vst3GuiHost();
  Vst3GuiHost(const Vst3GuiHost&) = delete;
  Vst3GuiHost& operator=(const Vst3GuiHost&) = delete;

  bool running() const { return running_; }
  vst3::IEditController* controller() const { return plugin_.controller; }

  // The host's order: createView, isPlatformTypeSupported, setFrame,
  // getSize, then attached() into a parent window of that size.
  bool open_editor();
  // removed(), setFrame(nullptr), the view released, then the window goes.
  void close_editor();
  // As Linux hosts close it: the view is released without removed().
  // How long the release took.
  std::chrono::nanoseconds drop_editor();
  XParent* parent() { return parent_.get(); }
  // The frame the host hands its views.
  vst3::IPlugFrame* frame() { return &frame_; }

  // One host tick: the run loop's timers, the host's own X events and one
  // audio block.
  void tick();

  std::string saved_state() { return plugin_.save(); }
  bool load_state(const std::string& document);
  std::pair<uint32_t, uint32_t> editor_size() const;

  // What the plug-in asked of the host.
  const std::vector<RecordingComponentHandler::Call>& edits() const { return handler_.calls; }
  std::vector<std::pair<uint32_t, uint32_t>> resize_requests() const;
  int timers_registered() const { return static_cast<int>(frame_.run_loop.intervals.size()); }
  int timers_unregistered() const { return frame_.run_loop.unregistered; }

 private:
  FakeFrame frame_;
  RecordingComponentHandler handler_;
  HostedVst3 plugin_;
  bool running_ = false;
  vst3::IPlugView* view_ = nullptr;
  std::unique_ptr<XParent> parent_;
};

}  // namespace zumbak::testing
