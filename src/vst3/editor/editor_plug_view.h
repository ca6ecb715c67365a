#pragma once
// The editor as a VST3 host embeds it: an IPlugView for the X11 embed-window
// platform type that opens the panel editor into the host's window on
// attached() and closes it on removed(). While it is open, the host's
// IRunLoop (queried from the IPlugFrame) pumps the web view from a timer
// and, where the view has a descriptor, as soon as that is ready; the
// panel's "size" command reaches the host as IPlugFrame::resizeView.
// attached() is refused, with the editor's one failure line, where no view
// can be opened (no display) or nothing would pump it (no frame with an
// IRunLoop before attached(), or a run loop that takes neither a timer nor
// the descriptor).
//
// Sizes: the host counts device pixels (X11), the panel logical points. The
// host's scale (IPlugViewContentScaleSupport; 1 until it sets one) turns one
// into the other.
//
// Threads and life: every IPlugView call comes from the host's main thread;
// the run loop's calls may come on another (`ViewPump` says how the two are
// kept apart). The host is never called with a lock of the view's held. Hosts may never call
// removed(), not even when they drop the plug-in, so the destructor closes whatever is still open.
// The view holds a reference to the plug-in instance (`owner`) for its whole life, so a host that
// releases the controller first keeps nothing dangling; the frame is not referenced (hosts clear it
// with setFrame(nullptr)), the run loop is, from attached() until the editor closes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "editor/panel_editor.h"
#include "vst3/abi/view.h"
#include "vst3/editor/view_context.h"
#include "vst3/editor/view_pump.h"
#include "vst3/ref_counted.h"

namespace zumbak::vst3 {

class EditorPlugView final
    : public RefCounted<EditorPlugView, IPlugView, IPlugViewContentScaleSupport>,
      public ResizeTarget,
      public PumpTarget {
 public:
  // How often the host's timer pumps the web view: where the run loop also
  // watches the view's descriptor (the page's texts arrive through it), the
  // timer only has to publish the state, and 30 times a second is enough.
  static constexpr TimerInterval kPumpMilliseconds = 16;
  static constexpr TimerInterval kWatchedPumpMilliseconds = 33;

  // Made with one reference, which createView hands to the host. `gestures`
  // belongs to `owner`, which the view keeps alive with a reference.
  EditorPlugView(FUnknown& owner, EditorContext& gestures, std::shared_ptr<ParameterSet> params,
                 std::shared_ptr<std::atomic<int32_t>> playing_step, WebViewFactory make_view,
                 LogSink& log);
  EditorPlugView(const EditorPlugView&) = delete;
  EditorPlugView& operator=(const EditorPlugView&) = delete;

  // IPlugView
  tresult isPlatformTypeSupported(FIDString type) override;
  tresult attached(void* parent, FIDString type) override;
  tresult removed() override;
  tresult onWheel(float distance) override;
  tresult onKeyDown(char16 key, int16_t key_code, int16_t modifiers) override;
  tresult onKeyUp(char16 key, int16_t key_code, int16_t modifiers) override;
  tresult getSize(ViewRect* size) override;
  tresult onSize(ViewRect* new_size) override;
  tresult onFocus(TBool state) override;
  tresult setFrame(IPlugFrame* frame) override;
  tresult canResize() override;
  tresult checkSizeConstraint(ViewRect* rect) override;

  // IPlugViewContentScaleSupport: kResultFalse for a factor that is not
  // finite and positive.
  tresult setContentScaleFactor(ScaleFactor factor) override;

  // PumpTarget: the run loop's timer tick or descriptor, on whichever
  // thread it comes.
  void pump() override;
  // ResizeTarget: the panel's resize request, through the host's frame.
  bool request_host_resize(uint32_t width, uint32_t height) override;

 private:
  // Freed through release only.
  friend RefCounted;
  ~EditorPlugView();

  double pixel_scale() const;
  ViewRect reported_rect() const;
  // The frame's run loop, with a reference; false without one.
  bool take_run_loop();
  // The timer and the view's descriptor registered; false when the run
  // loop took neither.
  bool start_pump();
  void stop_pump();
  std::unique_lock<std::recursive_mutex> hold_pump();
  void close();

  FUnknown& owner_;
  EditorContext& gestures_;
  std::shared_ptr<ParameterSet> params_;
  PanelEditor editor_;
  WebViewFactory make_view_;
  LogSink& log_;

  IPlugFrame* frame_ = nullptr;
  double scale_ = 0;              // the host's, 0 until it sets one
  IRunLoop* run_loop_ = nullptr;  // with a reference while the pump runs
  ViewPump* pump_ = nullptr;      // likewise
  bool timer_registered_ = false;
  int view_fd_ = -1;         // the view's descriptor when last looked at
  bool fd_watched_ = false;  // the run loop watches view_fd_
  std::shared_ptr<ViewContext> context_;
  std::optional<EditorHandle> handle_;  // set from attached() to close
};

}  // namespace zumbak::vst3
