#pragma once
// A host's side of an editor view: the IPlugFrame it hands the view and the
// IRunLoop that frame answers (timers and descriptor handlers), recording
// what the view asks of them. Like a host, an accepted resizeView gives the
// view its new size through onSize before it returns. Both live on the
// test's stack or in its host; their counts show whether the view gave back
// every reference it took.

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

#include "support/vst3/host_object.h"
#include "vst3/abi/view.h"

namespace zumbak::testing {

class FakeRunLoop final : public Counted<vst3::IRunLoop> {
 public:
  vst3::tresult queryInterface(const vst3::TUID, void** obj) override {
    *obj = nullptr;
    return vst3::kNoInterface;
  }
  vst3::tresult registerEventHandler(vst3::IEventHandler* handler,
                                     vst3::FileDescriptor fd) override {
    if (!watches_fds) return vst3::kNotImplemented;
    handler->addRef();
    fds.emplace(fd, handler);
    if (on_register) on_register([handler, fd] { handler->onFDIsSet(fd); });
    return vst3::kResultOk;
  }
  vst3::tresult unregisterEventHandler(vst3::IEventHandler* handler) override {
    if (!watches_fds) return vst3::kNotImplemented;
    std::erase_if(fds, [&](const auto& watched) {
      if (watched.second != handler) return false;
      handler->release();
      return true;
    });
    ++fd_handlers_unregistered;
    return vst3::kResultOk;
  }
  vst3::tresult registerTimer(vst3::ITimerHandler* handler,
                              vst3::TimerInterval milliseconds) override {
    if (!takes_timers) return vst3::kResultFalse;
    handler->addRef();  // as a host that keeps the handler would
    timers.push_back(handler);
    intervals.push_back(milliseconds);
    if (on_register) on_register([handler] { handler->onTimer(); });
    return vst3::kResultOk;
  }
  vst3::tresult unregisterTimer(vst3::ITimerHandler* handler) override {
    std::erase(timers, handler);
    handler->release();
    ++unregistered;
    return vst3::kResultOk;
  }

  void tick() {
    for (auto* timer : std::vector(timers)) timer->onTimer();
  }
  // The descriptor is ready: its handler hears of it.
  void ready(vst3::FileDescriptor fd) {
    const auto watched = fds.find(fd);
    if (watched != fds.end()) watched->second->onFDIsSet(fd);
  }

  std::vector<vst3::ITimerHandler*> timers;  // registered and not yet unregistered
  std::vector<vst3::TimerInterval> intervals;
  int unregistered = 0;
  bool takes_timers = true;
  bool watches_fds = true;
  std::map<vst3::FileDescriptor, vst3::IEventHandler*> fds;  // registered, not unregistered
  // Called inside each registration with what calls the new handler, as a
  // host that fires it at once (on a thread of its own) would.
  std::function<void(std::function<void()> fire)> on_register;
  int fd_handlers_unregistered = 0;
};

class FakeFrame final : public Counted<vst3::IPlugFrame> {
 public:
  vst3::tresult queryInterface(const vst3::TUID interface_id, void** obj) override {
    if (offers_run_loop && vst3::IRunLoop::iid.matches(interface_id)) {
      run_loop.addRef();
      *obj = static_cast<vst3::IRunLoop*>(&run_loop);
      return vst3::kResultOk;
    }
    *obj = nullptr;
    return vst3::kNoInterface;
  }
  vst3::tresult resizeView(vst3::IPlugView* view, vst3::ViewRect* rect) override {
    requests.push_back(*rect);
    vst3::ViewRect reported{};
    view->getSize(&reported);
    reported_while_asked.push_back(reported);
    if (!accept) return vst3::kResultFalse;
    if (on_resize) {
      on_resize(static_cast<uint32_t>(rect->right - rect->left),
                static_cast<uint32_t>(rect->bottom - rect->top));
    }
    return view->onSize(rect);
  }

  FakeRunLoop run_loop;
  bool offers_run_loop = true;
  bool accept = true;
  // Called with the new size for each request the host accepts, before
  // onSize: where the host resizes its window.
  std::function<void(uint32_t width, uint32_t height)> on_resize;
  std::vector<vst3::ViewRect> requests;
  std::vector<vst3::ViewRect> reported_while_asked;  // getSize during each request
};

}  // namespace zumbak::testing

namespace zumbak::vst3 {

inline bool operator==(const ViewRect& a, const ViewRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline void PrintTo(const ViewRect& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

}  // namespace zumbak::vst3
