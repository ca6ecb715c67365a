#pragma once
// Publishes the panel's state document only when it changes. On each pump
// the editor asks `update`, which takes a snapshot of what the document
// would say (32 parameters, the playing step, 24 masks: a few atomic loads
// and a comparison, well under a microsecond) and, only when that differs
// from what it published last, writes the new document and counts one more
// change. The first call always publishes.
//
// Threads: one thread at a time (the editor's pump).

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "editor/panel_state.h"
#include "lib/params/parameter_set.h"

namespace zumbak {

class StatePublisher {
 public:
  // True when a new document was published by this call.
  bool update(const ParameterSet& params, const std::atomic<int32_t>& playing_step);

  // The document published last ("" before the first) and its change
  // number (1 for the first, then one more for each).
  const std::string& document() const { return document_; }
  uint64_t change() const { return change_; }

 private:
  std::optional<PanelStateSnapshot> published_;
  std::string document_;
  uint64_t change_ = 0;
};

}  // namespace zumbak
