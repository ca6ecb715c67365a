#pragma once
// The editor view's handler of the host's IRunLoop: the timer and the
// descriptor watch that pump an open view. It is an object of its own, with
// its own reference count, so that a host that keeps a reference to it (or
// calls it once more after unregistering it) never keeps the view alive or
// reaches a freed view: the view detaches it when it closes.
//
// Threads: the host calls it on whichever thread its run loop runs (some
// Linux hosts fire IRunLoop timers on their engine thread, not on the one
// that attached the view), and the pump runs right there: the web view
// belongs to no thread. Its calls are taken one at a time, and `detach`
// waits for one in progress on another thread, so that the view never
// closes under a running pump; a pump that closes the view itself (through a
// host callback) detaches on its own thread and carries on. The host is
// never called with the mutex held: the view registers the handler before
// it attaches it, and unregisters it after detaching it.

#include <mutex>

#include "vst3/abi/view.h"
#include "vst3/ref_counted.h"

namespace zumbak::vst3 {

// What the pump drives: the open view, which pumps its web view.
class PumpTarget {
 public:
  virtual void pump() = 0;

 protected:
  ~PumpTarget() = default;
};

class ViewPump final : public RefCounted<ViewPump, ITimerHandler, IEventHandler> {
 public:
  // Made with one reference, the view's, and detached: calls reach nothing
  // until `attach`.
  ViewPump() = default;
  ViewPump(const ViewPump&) = delete;
  ViewPump& operator=(const ViewPump&) = delete;

  void onTimer() override;
  void onFDIsSet(FileDescriptor fd) override;

  // Calls reach `view` from now on.
  void attach(PumpTarget& view);
  // No call reaches the view any more.
  void detach();

  // Keeps pumps out while the view's own thread works on the web view.
  std::unique_lock<std::recursive_mutex> hold() { return std::unique_lock(mutex_); }

 private:
  friend RefCounted;
  ~ViewPump() = default;

  void pump();

  std::recursive_mutex mutex_;
  PumpTarget* view_ = nullptr;  // guarded by mutex_
};

}  // namespace zumbak::vst3
