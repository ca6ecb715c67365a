#pragma once
// The Linux web view: the panel program (panel_program/) shows WebKitGTK in
// a window of its own process inside the host's X11 window; this view owns
// that process and the plug-in's end of the socket to it. The host's process
// loads nothing of GTK or WebKit.
//
// The state: the shared state block goes to the program right after
// Hello; each pump publishes into it the state document when it changed,
// and the number of the page's texts handled so far whenever that grew (the
// page takes a document only once it reflects every text it posted, as an
// answer to a request sent after them would), and the page reads it there
// without a request.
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
#include "editor/linux/state_block.h"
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
  PanelView(int socket, WebViewSettings settings)
      : state_update_(std::move(settings.state_update)), connection_(socket, std::move(settings)) {}
  void publish_state();

  // Declared before the connection, which takes the rest of the settings.
  std::function<std::optional<PublishedState>()> state_update_;
  PanelConnection connection_;
  // The block the page reads the state from (state_block.h), handed to the
  // program right after Hello; without one the page asks for "state".
  std::optional<state_block::Writer> block_;
  uint64_t heard_published_ = 0;
  PanelProcess process_;
  bool stopped_ = false;  // the program was killed after a failure
};

}  // namespace zumbak::linux_view
