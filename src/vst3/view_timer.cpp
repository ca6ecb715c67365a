#include "vst3/view_timer.h"

#include "vst3/editor_plug_view.h"

namespace zumbak::vst3 {

void ViewTimer::onTimer() {
  if (std::this_thread::get_id() != owner_) return;
  if (view_ == nullptr) return;
  // The pump may close the view (and drop the view's reference to this
  // timer) through a host callback; this call keeps its own.
  addRef();
  view_->pump();
  release();
}

}  // namespace zumbak::vst3
