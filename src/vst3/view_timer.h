#pragma once
// The IRunLoop timer handler that pumps an open editor view. It is an object
// of its own, with its own reference count, so that a host that keeps a
// reference to it (or calls it once more after unregisterTimer) never keeps
// the view alive or reaches a freed view: the view detaches it when it
// closes.
//
// Threads: made on the thread that attached the view, which owns the web
// view. A tick on any other thread (some Linux hosts fire IRunLoop timers
// on their engine thread) is skipped before anything else is touched: on
// such a host the web view moves only on the ticks that do arrive on the
// right thread, or where the host's own main loop runs GLib. `detach` and
// the pump run on the owning thread only.

#include <thread>

#include "vst3/abi/view.h"
#include "vst3/ref_counted.h"

namespace zumbak::vst3 {

class EditorPlugView;

class ViewTimer final : public RefCounted<ViewTimer, ITimerHandler> {
 public:
  // Made with one reference, the view's.
  explicit ViewTimer(EditorPlugView& view) : view_(&view), owner_(std::this_thread::get_id()) {}
  ViewTimer(const ViewTimer&) = delete;
  ViewTimer& operator=(const ViewTimer&) = delete;

  void onTimer() override;

  // No tick reaches the view any more.
  void detach() { view_ = nullptr; }

 private:
  friend RefCounted;
  ~ViewTimer() = default;

  EditorPlugView* view_;
  const std::thread::id owner_;
};

}  // namespace zumbak::vst3
