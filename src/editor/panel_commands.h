#pragma once
// The panel message handler: one short text per user action, turned into a
// host parameter gesture, a flip of one pattern step or a new editor width.
//
//   begin <id>                  begin a change gesture on the parameter
//   set <id> <decimal>          its normalised value, clamped to 0..1
//   end <id>                    end the gesture
//   step <whole> <decimal> <decimal>
//                               flip step (token 4) of row (token 3) of
//                               pattern (token 2): pattern <= 1, row <= 11,
//                               step <= 15
//   size <decimal>              editor width, clamped to 640..1920, then ask
//                               the host to resize; a refusal restores the
//                               old width
//   preset <whole>              load the factory preset of that index (in
//                               the order of the panel's /presets list)
//
// Tokens are separated by single spaces only (two spaces make an empty
// token); tokens after those a command uses are ignored; index and width
// numbers are truncated toward zero (see command_numbers.h). Every message
// that does not fit is ignored without a trace: no change, no log line.
// "set" of not-a-number is ignored too. Nothing is answered; the panel sees
// every effect in its next state poll. A flipped step and an accepted new
// width change the saved state behind the host's back, so each is followed
// by the context's `mark_dirty`; parameter values reach the host as edits.
//
// Threads: the host's main thread, one message at a time, in posting order.
// Steps flip with one atomic exclusive-or on the row's mask, so the audio
// thread and state restore never lose or see half a change; the width
// changes by one atomic swap and, after a refusal, one store.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "editor/editor_context.h"
#include "editor/web_view_slot.h"
#include "lib/params/parameter_set.h"

namespace zumbak {

// Every host parameter under its identifier text.
using ParameterIdMap = std::unordered_map<std::string_view, std::size_t>;
ParameterIdMap build_parameter_id_map();

class PanelMessageHandler {
 public:
  PanelMessageHandler(std::shared_ptr<ParameterSet> params, ParameterIdMap ids,
                      std::shared_ptr<EditorContext> context, std::weak_ptr<WebViewSlot> slot);

  void operator()(std::string_view text);

 private:
  std::shared_ptr<ParameterSet> params_;
  ParameterIdMap ids_;
  std::shared_ptr<EditorContext> context_;
  std::weak_ptr<WebViewSlot> slot_;

  const std::size_t* find(std::string_view id) const;
  void step(std::string_view pattern, std::string_view row, std::string_view step);
  void size(std::string_view width);
  void preset(std::string_view index);
};

}  // namespace zumbak
