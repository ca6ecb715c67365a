#pragma once
// One editor's web view on Linux: a view of the module's panel program
// (panel_host.h), which shows WebKitGTK in a window of its own process
// inside the host's X11 window. The host's process loads nothing of GTK or
// WebKit.
//
// Its descriptor (`pump_fd`) is its own: readable while the program has
// sent something (for this view or another) or this view has work left,
// and never again once the view has failed. A pump hands on at most
// `HostTiming::pump_budget` worth of what arrived; the rest waits for the
// next pump, and the descriptor stays readable meanwhile. A host that
// closes the descriptor itself leaves the view without one: the view never
// closes that number again, and `pump_fd` says -1.
//
// The state: the instance's shared block goes to the program with the
// opening; each pump publishes into it the state document when it changed,
// and the number of the page's texts handled so far whenever that grew (the
// page takes a document only once it reflects every text it posted), and
// the page reads it there without a request.
//
// Releasing the view returns at once: the program is asked to close it and
// keeps its page hidden for the next opening of the same instance.
//
// Threads: made and released on the host's main thread; `pump`, `resize`,
// `set_scale` and `set_visible` on whichever thread the host's callbacks
// arrive, one call at a time.

#include <memory>
#include <string>

#include "editor/linux/panel_host.h"
#include "editor/web_view.h"

namespace zumbak::linux_view {

class PanelView final : public WebView {
 public:
  PanelView(PanelHost& host, std::shared_ptr<ViewLink> link, WebViewSettings settings);
  ~PanelView() override;
  PanelView(const PanelView&) = delete;
  PanelView& operator=(const PanelView&) = delete;

  void resize(ViewBounds bounds) override;
  void set_scale(double scale) override;
  void set_visible(bool visible) override;
  void pump() override;
  int pump_fd() const override { return descriptor_; }

  // Whether the view failed and said so (for tests).
  bool failed() const { return failed_; }

 private:
  void handle(const QueuedFrame& frame);
  void publish_state();
  void answer(const panel_protocol::Request& request);
  bool descriptor_is_ours() const;

  PanelHost& host_;
  std::shared_ptr<ViewLink> link_;
  WebViewSettings settings_;
  std::function<std::optional<PublishedState>()> state_update_;
  std::string outgoing_;  // answers not yet handed to the owner
  int descriptor_;        // -1 once the host closed it
  bool failed_ = false;
};

}  // namespace zumbak::linux_view
