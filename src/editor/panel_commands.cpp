/*
 * Carries out the panel page's text commands, such as "set <id> 0.5", on the parameters and the
 * editor. The call operator splits the text and picks the command by its first word; parameter ids
 * are looked up in a map of table positions, and numbers are parsed and range-checked before
 * anything changes. A command that is unknown, incomplete or out of range is dropped without a
 * reply.
 */
#include "editor/panel_commands.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <utility>

#include "editor/command_numbers.h"
#include "editor/editor_size.h"
#include "presets/factory_presets.h"

namespace zumbak {
namespace {

// The first four space-separated tokens; a token the text does not reach has
// no value, while two spaces in a row give an empty one.
using Tokens = std::array<std::optional<std::string_view>, 4>;

// The tokens are views into the caller's text, so they must not outlive it. "set a 0.5" fills
// three and leaves the fourth without a value; text after a fourth token is ignored.
Tokens split_tokens(std::string_view text) {
  Tokens tokens;
  for (std::optional<std::string_view>& token : tokens) {
    const std::size_t space = text.find(' ');
    token = text.substr(0, space);
    if (space == std::string_view::npos) break;
    text.remove_prefix(space + 1);
  }
  return tokens;
}

}  // namespace

ParameterIdMap build_parameter_id_map() {
  ParameterIdMap ids;
  ids.reserve(kParamCount);
  for (std::size_t i = 0; i < kParamCount; ++i) ids.emplace(kParams[i].id, i);
  return ids;
}

PanelMessageHandler::PanelMessageHandler(std::shared_ptr<ParameterSet> params, ParameterIdMap ids,
                                         std::shared_ptr<EditorContext> context,
                                         std::weak_ptr<WebViewSlot> slot)
    : params_(std::move(params)),
      ids_(std::move(ids)),
      context_(std::move(context)),
      slot_(std::move(slot)) {}

const std::size_t* PanelMessageHandler::find(std::string_view id) const {
  const auto it = ids_.find(id);
  return it == ids_.end() ? nullptr : &it->second;
}

void PanelMessageHandler::operator()(std::string_view text) {
  const Tokens tokens = split_tokens(text);
  // Has a value even for empty text, because the first pass of the split always assigns a token.
  const std::string_view word = *tokens[0];
  if (!tokens[1]) return;
  const std::string_view first = *tokens[1];

  if (word == "begin") {
    if (const std::size_t* index = find(first)) context_->begin_gesture(*index);
  } else if (word == "end") {
    if (const std::size_t* index = find(first)) context_->end_gesture(*index);
  } else if (word == "set") {
    const std::size_t* index = find(first);
    if (!index || !tokens[2]) return;
    const std::optional<float> value = read_decimal(*tokens[2]);
    // NaN has to go before the clamp, which would pass it through; ordinary values outside the
    // range are pulled in, so 1.7 becomes 1.0.
    if (!value || std::isnan(*value)) return;
    context_->set_normalised(*index, std::clamp(static_cast<double>(*value), 0.0, 1.0));
  } else if (word == "step") {
    if (tokens[2] && tokens[3]) step(first, *tokens[2], *tokens[3]);
  } else if (word == "size") {
    size(first);
  } else if (word == "preset") {
    preset(first);
  }
}

void PanelMessageHandler::step(std::string_view pattern_text, std::string_view row_text,
                               std::string_view step_text) {
  const std::optional<float> row = read_decimal(row_text);
  const std::optional<float> step = read_decimal(step_text);
  const std::optional<uint64_t> pattern = read_whole(pattern_text);
  if (!row || !step || !pattern) return;
  const uint64_t r = truncate_to<uint64_t>(*row);
  const uint32_t s = truncate_to<uint32_t>(*step);
  // Patterns 0 and 1 and steps 0 to 15 are accepted; checking everything before the toggle means a
  // bad command leaves the pattern untouched.
  if (*pattern > 1 || r >= PatternMemory::kRows || s > 15) return;
  params_->pattern().toggle(static_cast<unsigned>(*pattern), static_cast<unsigned>(r), s);
  context_->mark_dirty();
}

void PanelMessageHandler::size(std::string_view width_text) {
  const std::optional<float> requested = read_decimal(width_text);
  if (!requested) return;
  const uint32_t width =
      std::clamp(truncate_to<uint32_t>(*requested), kMinEditorWidth, kMaxEditorWidth);
  // Held through the host's answer: a host that closes the editor from
  // inside its resize call must not release this handler while it runs.
  const std::shared_ptr<WebViewSlot> slot = slot_.lock();
  std::atomic<uint32_t>& editor_width = params_->editor_width();
  // The new width is already in place while the host handles the request, and the old one is put
  // back if the host refuses.
  const uint32_t old_width = editor_width.exchange(width, std::memory_order_relaxed);
  const ViewBounds bounds = editor_bounds(width);
  if (!context_->request_resize(bounds.width, bounds.height)) {
    editor_width.store(old_width, std::memory_order_relaxed);
    return;
  }
  // The width is saved with the project; the host hears of a change only.
  if (width != old_width) context_->mark_dirty();
  // The view is looked up only after the host's answer, since the host may have closed it during
  // the call; an expired slot skips this step but keeps the new width.
  if (slot && slot->view()) slot->view()->resize(bounds);
}

void PanelMessageHandler::preset(std::string_view index_text) {
  const std::optional<uint64_t> index = read_whole(index_text);
  const std::span<const FactoryPreset> presets = factory_presets();
  // Compared at 64 bits, before the cast, so a huge index cannot wrap into range; an empty preset
  // list refuses every index.
  if (!index || *index >= presets.size()) return;
  context_->load_preset(presets[static_cast<std::size_t>(*index)]);
}

}  // namespace zumbak
