#pragma once
// The editor: one web view that fills the host's window and shows the panel,
// its files and state served by `PanelRequestHandler`, its commands handled by
// `PanelMessageHandler`.
//
// A `PanelEditor` lives as long as the format's editor object and can be
// opened any number of times; each `open_editor` builds a new view with new
// handlers and a new identifier map, and returns the `EditorHandle` that
// owns it. Dropping the handle closes the editor: the view leaves the host's
// window and takes both handlers, and what they hold, with it. When the view
// cannot be made, one error line goes to the log (target `zumbak::editor`,
// "Zumbak webview failed to embed: <reason>") and the handle is returned
// with no view; the host shows an empty editor area of the reported size.
//
// Threads: opening and closing run on the host's main thread. Pumping,
// resizing and the scale and visibility calls run on whichever thread the
// format's host calls them from (its timer and descriptor callbacks), one
// call at a time, and both handlers run inside `pump`. `editor_size` may be
// called on any thread: it is one atomic load of the editor width.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "editor/editor_context.h"
#include "editor/log_sink.h"
#include "editor/web_view.h"
#include "editor/web_view_slot.h"
#include "lib/params/parameter_set.h"

namespace zumbak {

inline constexpr std::string_view kEditorLogTarget = "zumbak::editor";
inline constexpr std::string_view kEmbedFailure = "Zumbak webview failed to embed: ";
inline constexpr std::string_view kPanelScheme = "zumbak";
// The bare "plugin" flag tells the panel's script that it runs in the editor.
inline constexpr std::string_view kPanelStartAddress = "zumbak://panel/?plugin";

// Writes the editor's one failure line, "Zumbak webview failed to embed:
// <reason>", to `log`.
void log_embed_failure(LogSink& log, std::string_view reason);

// Makes the platform's view; `create_child_view` unless a test hands in a
// fake.
using WebViewFactory = std::function<WebViewResult(ParentWindow, WebViewSettings)>;

class EditorHandle {
 public:
  explicit EditorHandle(std::shared_ptr<WebViewSlot> slot) : slot_(std::move(slot)) {}
  EditorHandle(EditorHandle&&) noexcept = default;
  EditorHandle& operator=(EditorHandle&&) noexcept = default;

  // False after an embedding failure.
  bool has_view() const { return slot_ && slot_->view(); }

  // Does the view's pending work: the format calls it from the host's timer
  // and when the view's descriptor is ready. The handlers run inside; should
  // one of them make the host close the editor, the view still lives until
  // the pump returns.
  void pump();

  // The host gave the window a new size (logical points).
  void resize_view(ViewBounds bounds);
  // The host's new scale, and its window shown or hidden (see WebView).
  void set_scale(double scale);
  void set_visible(bool visible);
  // The view's descriptor for hosts that watch descriptors, or -1.
  int pump_fd() const { return has_view() ? slot_->view()->pump_fd() : -1; }

 private:
  std::shared_ptr<WebViewSlot> slot_;
};

// `log` takes the failure line of the opening and, later, that of a view
// that stops working: it must outlive the returned handle.
class PanelEditor {
 public:
  PanelEditor(std::shared_ptr<ParameterSet> params,
              std::shared_ptr<std::atomic<int32_t>> playing_step);

  EditorHandle open_editor(ParentWindow parent, std::shared_ptr<EditorContext> context,
                           LogSink& log) const;
  EditorHandle open_editor(ParentWindow parent, std::shared_ptr<EditorContext> context,
                           LogSink& log, const WebViewFactory& make_view) const;

  // False, with the one failure line in `log`, when no view of `kind` can be
  // opened here now (no display): a format asks before it takes the host's
  // window, so that a host which ignores the refusal has nothing to use.
  bool can_open(ParentWindow::Kind kind, LogSink& log) const;

  // (width, floor(width * 9 / 16)) in logical points from the editor width
  // now, held within 640..1920: what every format reports and opens at,
  // whatever width a restored state stored (which stays as it was).
  ViewBounds editor_size() const;

  // All sizes are logical points, so a new scale changes nothing.
  bool scale_factor_changed(double) const { return true; }

 private:
  std::shared_ptr<ParameterSet> params_;
  std::shared_ptr<std::atomic<int32_t>> playing_step_;
};

}  // namespace zumbak
