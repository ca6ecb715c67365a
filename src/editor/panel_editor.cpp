/*
 * Opens the panel's view and passes the host's later calls on to it. The callbacks have to be
 * bound before the view exists, so an opening first makes an empty slot, lets the message handler
 * refer to it, and fills it once the factory has returned a view. A returned reason and a thrown
 * exception both end in the same log line and a handle whose slot stays empty.
 */
#include "editor/panel_editor.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "editor/editor_size.h"
#include "editor/panel_commands.h"
#include "editor/panel_requests.h"
#include "editor/state_publisher.h"

namespace zumbak {

void EditorHandle::pump() {
  // A handler run by the pump may destroy this handle and `slot_` with it, so the call goes
  // through a local owner and touches no member afterwards.
  const std::shared_ptr<WebViewSlot> keep = slot_;
  if (keep && keep->view()) keep->view()->pump();
}

void EditorHandle::resize_view(ViewBounds bounds) {
  if (has_view()) slot_->view()->resize(bounds);
}

void EditorHandle::set_scale(double scale) {
  if (has_view()) slot_->view()->set_scale(scale);
}

void EditorHandle::set_visible(bool visible) {
  if (has_view()) slot_->view()->set_visible(visible);
}

void log_embed_failure(LogSink& log, std::string_view reason) {
  std::string line(kEmbedFailure);
  line += reason;
  log.write(LogLevel::Error, kEditorLogTarget, line);
}

PanelEditor::PanelEditor(std::shared_ptr<ParameterSet> params,
                         std::shared_ptr<std::atomic<int32_t>> playing_step)
    : params_(std::move(params)), playing_step_(std::move(playing_step)) {}

bool PanelEditor::can_open(ParentWindow::Kind kind, LogSink& log) const {
  const std::string obstacle = child_view_obstacle(kind);
  if (obstacle.empty()) return true;
  log_embed_failure(log, obstacle);
  return false;
}

ViewBounds PanelEditor::editor_size() const {
  const uint32_t width = params_->editor_width().load(std::memory_order_relaxed);
  // A stored width of 3000 gives 1920 by 1080.
  return editor_bounds(std::clamp(width, kMinEditorWidth, kMaxEditorWidth));
}

EditorHandle PanelEditor::open_editor(ParentWindow parent, std::shared_ptr<EditorContext> context,
                                      LogSink& log) const {
  return open_editor(parent, std::move(context), log, create_child_view);
}

EditorHandle PanelEditor::open_editor(ParentWindow parent, std::shared_ptr<EditorContext> context,
                                      LogSink& log, const WebViewFactory& make_view) const {
  auto slot = std::make_shared<WebViewSlot>();
  // Starts as a failure reason, so a Win32 parent skips the block and reaches the failure branch
  // with its text already set.
  WebViewResult made = std::string("a Windows window handle cannot be embedded into");
  if (parent.kind != ParentWindow::Kind::Win32) {
    WebViewSettings settings;
    settings.scheme = kPanelScheme;
    settings.scheme_handler = PanelRequestHandler(params_, playing_step_);
    // The slot is still empty here and is held weakly by the handler. `context` is moved from and
    // must not be used below.
    settings.message_handler =
        PanelMessageHandler(params_, build_parameter_id_map(), std::move(context), slot);
    // A view that stops working later says so once, in the same words.
    settings.failure_handler = [&log](std::string_view reason) { log_embed_failure(log, reason); };
    // Copies of this callback share one publisher, and so one change count. The publisher is new
    // for each opening, so a new view gets the state at its first call.
    settings.state_update =
        [params = params_, step = playing_step_,
         publisher = std::make_shared<StatePublisher>()]() -> std::optional<PublishedState> {
      if (!publisher->update(*params, *step)) return std::nullopt;
      return PublishedState{publisher->document(), publisher->change()};
    };
    settings.start_address = kPanelStartAddress;
    settings.bounds = editor_size();
    settings.instance = params_;
    try {
      made = make_view(parent, std::move(settings));
    } catch (const std::exception& e) {
      // Nothing the platform throws may reach the host.
      made = std::string(e.what());
    }
  }
  if (auto* view = std::get_if<std::unique_ptr<WebView>>(&made); view && *view) {
    slot->fill(std::move(*view));
  } else {
    // A factory may also return a null view; then the variant holds no string and the fixed text
    // is logged.
    const std::string* reason = std::get_if<std::string>(&made);
    log_embed_failure(log, reason ? *reason : "the web view was not made");
  }
  return EditorHandle(std::move(slot));
}

}  // namespace zumbak
