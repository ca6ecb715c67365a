#include "vst3/editor/view_pump.h"

namespace zumbak::vst3 {

void ViewPump::onTimer() {
  pump();
}

void ViewPump::onFDIsSet(FileDescriptor) {
  pump();
}

void ViewPump::attach(PumpTarget& view) {
  const std::lock_guard lock(mutex_);
  view_ = &view;
}

void ViewPump::detach() {
  const std::lock_guard lock(mutex_);
  view_ = nullptr;
}

void ViewPump::pump() {
  // The pump may close the view (and drop the view's reference to this
  // handler) through a host callback; this call keeps its own.
  addRef();
  {
    const std::lock_guard lock(mutex_);
    if (view_ != nullptr) view_->pump();
  }
  release();
}

}  // namespace zumbak::vst3
