/*
 * Passes each panel call on to the gesture context or the view, testing the pointer first because
 * the panel's handler may still hold this object after `detach` has nulled both.
 */
#include "vst3/editor/view_context.h"

namespace zumbak::vst3 {

void ViewContext::begin_gesture(std::size_t index) {
  if (gestures_ != nullptr) gestures_->begin_gesture(index);
}

void ViewContext::set_normalised(std::size_t index, double normalised) {
  if (gestures_ != nullptr) gestures_->set_normalised(index, normalised);
}

void ViewContext::end_gesture(std::size_t index) {
  if (gestures_ != nullptr) gestures_->end_gesture(index);
}

void ViewContext::mark_dirty() {
  if (gestures_ != nullptr) gestures_->mark_dirty();
}

bool ViewContext::load_preset(const FactoryPreset& preset) {
  return gestures_ != nullptr && gestures_->load_preset(preset);
}

// False means either that the view refused or that the context is detached; the caller cannot tell
// which.
bool ViewContext::request_resize(uint32_t width, uint32_t height) {
  return view_ != nullptr && view_->request_host_resize(width, height);
}

}  // namespace zumbak::vst3
