/*
 * Compares snapshots instead of texts, so an unchanged poll builds no document.
 */
#include "editor/state_publisher.h"

namespace zumbak {

bool StatePublisher::update(const ParameterSet& params, const std::atomic<int32_t>& playing_step) {
  PanelStateSnapshot now = take_panel_state(params, playing_step);
  if (published_ && *published_ == now) return false;
  // Replaces the text that earlier views of `document_` point into.
  document_ = panel_state_document(now);
  published_ = now;
  ++change_;
  return true;
}

}  // namespace zumbak
