/*
 * Passes parameter gestures to the view's gestures object and size requests to the view itself;
 * while view_ is null, gestures are dropped without a sign and request_resize returns false.
 */
#include "vst3/view_context.h"

#include "vst3/editor_plug_view.h"

namespace zumbak::vst3 {

void ViewContext::begin_gesture(std::size_t index) {
  if (view_ != nullptr) view_->gestures().begin_gesture(index);
}

void ViewContext::set_normalised(std::size_t index, double normalised) {
  if (view_ != nullptr) view_->gestures().set_normalised(index, normalised);
}

void ViewContext::end_gesture(std::size_t index) {
  if (view_ != nullptr) view_->gestures().end_gesture(index);
}

bool ViewContext::request_resize(uint32_t width, uint32_t height) {
  return view_ != nullptr && view_->request_host_resize(width, height);
}

}  // namespace zumbak::vst3
