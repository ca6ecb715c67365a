/*
 * Turns the editor's gestures, given by parameter index, into handler calls that carry host
 * numbers. Values are stored in the parameter set even when no handler is set; only the report to
 * the host is skipped then.
 */
#include "vst3/editor/editor_gestures.h"

#include <cmath>

#include "presets/preset_state.h"

namespace zumbak::vst3 {

namespace {

ParamID param_id(std::size_t index) {
  return host_number(kParams[index].id);
}

}  // namespace

// The new handler is referenced before the old one is released, so setting the same handler again
// cannot drop its last reference in between.
void EditorGestures::set_handler(IComponentHandler* handler) {
  if (handler != nullptr) handler->addRef();
  if (handler_ != nullptr) handler_->release();
  handler_ = handler;
}

void EditorGestures::begin_gesture(std::size_t index) {
  if (index < kParamCount && handler_ != nullptr) handler_->beginEdit(param_id(index));
}

void EditorGestures::set_normalised(std::size_t index, double normalised) {
  if (index >= kParamCount || !std::isfinite(normalised)) return;
  params_->set_normalised(index, normalised);
  // Reads the value back from the set, so the host hears what was stored rather than what was
  // asked for.
  if (handler_ != nullptr) handler_->performEdit(param_id(index), params_->normalised(index));
}

void EditorGestures::mark_dirty() {
  if (handler_ == nullptr) return;
  void* out = nullptr;
  if (handler_->queryInterface(IComponentHandler2::iid.data(), &out) != kResultOk ||
      out == nullptr) {
    return;
  }
  auto* handler2 = static_cast<IComponentHandler2*>(out);
  handler2->setDirty(1);
  // A successful queryInterface added a reference, which is given back here.
  handler2->release();
}

// On failure neither the engine nor the host is told. On success state_loaded_ runs before the
// host is asked to read the values again.
bool EditorGestures::load_preset(const FactoryPreset& preset) {
  if (!load_factory_preset(*params_, preset)) return false;
  if (state_loaded_) state_loaded_();
  // Every value changed without the host setting it: it reads them again.
  if (handler_ != nullptr) handler_->restartComponent(kParamValuesChanged);
  mark_dirty();
  return true;
}

void EditorGestures::end_gesture(std::size_t index) {
  if (index < kParamCount && handler_ != nullptr) handler_->endEdit(param_id(index));
}

}  // namespace zumbak::vst3
