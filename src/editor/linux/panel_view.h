#pragma once
// The Linux web view: the panel program (panel_program/) shows WebKitGTK in
// a window of its own process inside the host's X11 window; this view owns
// that process and the plug-in's end of the socket to it. The host's process
// loads nothing of GTK or WebKit.
//
// Releasing the view asks the program to quit, gives it kQuitGrace to do
// so, then kills it; it is reaped either way. When the program ends or
// breaks the protocol, the failure handler is called once (from `pump`),
// the program is killed, and the view stays empty until it is released.
//
// Threads: made and released on the host's main thread; `pump`, `resize`,
// `set_scale` and `set_visible` on whichever thread the host's callbacks
// arrive, one call at a time.

#include <chrono>
#include <memory>
#include <string>

#include "editor/linux/panel_connection.h"
#include "editor/linux/panel_process.h"
#include "editor/web_view.h"

namespace zumbak::linux_view {

class PanelView final : public WebView {
 public:
  static constexpr std::chrono::milliseconds kQuitGrace{200};

  // The program at `program` started for `parent`, or why not.
  static WebViewResult create(const std::string& program, ParentWindow parent,
                              WebViewSettings settings);
  ~PanelView() override;

  void resize(ViewBounds bounds) override { connection_.send_resize(bounds); }
  void set_scale(double scale) override { connection_.send_scale(scale); }
  void set_visible(bool visible) override { connection_.send_visible(visible); }
  void pump() override;
  int pump_fd() const override { return connection_.descriptor(); }

 private:
  PanelView(int socket, WebViewSettings settings) : connection_(socket, std::move(settings)) {}

  PanelConnection connection_;
  PanelProcess process_;
  bool stopped_ = false;  // the program was killed after a failure
};

}  // namespace zumbak::linux_view
