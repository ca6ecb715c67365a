#pragma once
// A VST3 host with an editor window, shaped after what a Linux host offers a
// view: an IPlugFrame that answers IRunLoop, whose timer the host fires on
// each tick, a component handler that records the editor's gestures, and
// resizeView answered by resizing the parent window and calling onSize. One
// instance of the built bundle runs inside it, active and processing; the
// test is the host's main thread and also plays its audio thread between
// ticks.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor_e2e/x_parent.h"
#include "support/vst3/hosted_vst3.h"
#include "vst3/abi/view.h"

namespace zumbak::testing {

struct Vst3GuiHostOptions {
  bool accept_resize = true;
};

class Vst3GuiHost final : public vst3::IPlugFrame,
                          public vst3::IRunLoop,
                          public vst3::IComponentHandler {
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
  void drop_editor();
  XParent* parent() { return parent_.get(); }

  // One host tick: the run loop's timers, the host's own X events and one
  // audio block.
  void tick();

  std::string saved_state() { return plugin_.save(); }
  bool load_state(const std::string& document);
  std::pair<uint32_t, uint32_t> editor_size() const;

  // What the plug-in asked of the host.
  struct Edit {
    char what;  // 'b'egin, 'p'erform, 'e'nd
    vst3::ParamID id;
  };
  std::vector<Edit> edits;
  std::vector<std::pair<uint32_t, uint32_t>> resize_requests;
  int timers_registered = 0;
  int timers_unregistered = 0;

  // FUnknown, for the three host objects; the host outlives every view it
  // hands them to, so the count is not used.
  vst3::tresult queryInterface(const vst3::TUID interface_id, void** obj) override;
  uint32_t addRef() override { return 2; }
  uint32_t release() override { return 1; }

  // IPlugFrame
  vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* new_size) override;

  // IRunLoop
  vst3::tresult registerEventHandler(vst3::IEventHandler*, vst3::FileDescriptor) override;
  vst3::tresult unregisterEventHandler(vst3::IEventHandler*) override;
  vst3::tresult registerTimer(vst3::ITimerHandler* handler, vst3::TimerInterval) override;
  vst3::tresult unregisterTimer(vst3::ITimerHandler* handler) override;

  // IComponentHandler
  vst3::tresult beginEdit(vst3::ParamID id) override;
  vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue) override;
  vst3::tresult endEdit(vst3::ParamID id) override;
  vst3::tresult restartComponent(int32_t) override { return vst3::kResultOk; }

 private:
  Vst3GuiHostOptions options_;
  HostedVst3 plugin_;
  bool running_ = false;
  vst3::IPlugView* view_ = nullptr;
  std::unique_ptr<XParent> parent_;
  std::vector<vst3::ITimerHandler*> timers_;
};

}  // namespace zumbak::testing
