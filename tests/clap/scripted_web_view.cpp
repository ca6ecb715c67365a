// The scripted test module's web view (see scripted_web_view.h).

#include "scripted_web_view.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <utility>

namespace zumbak::testing {
namespace {

ScriptedViews& record() {
  static ScriptedViews views;
  return views;
}

class ScriptedWebView final : public WebView {
 public:
  ScriptedWebView(WebViewSettings settings, int read_end, int write_end)
      : settings_(std::move(settings)), read_end_(read_end), write_end_(write_end) {
    // The record follows the newest view, so a test reads the live pipe's two descriptors here as
    // soon as the view exists.
    record().pump_fd = read_end_;
    record().page_end = write_end_;
  }
  // The view owns both pipe ends, so a test writes to `page_end` but must not close it. The record
  // outlives the view and goes back to -1 here, which keeps a test from using a descriptor number
  // the system may hand out again.
  ~ScriptedWebView() override {
    ++record().released;
    record().pump_fd = -1;
    record().page_end = -1;
    close(read_end_);
    close(write_end_);
  }

  void resize(ViewBounds bounds) override { record().resizes.push_back(bounds); }
  void set_scale(double scale) override { record().scales.push_back(scale); }
  void set_visible(bool visible) override { record().visibility.push_back(visible); }
  int pump_fd() const override { return read_end_; }

  // Reading drains the pipe until `read` returns -1 because it is empty: the descriptor is
  // non-blocking, and the view's own write end keeps end-of-file from showing up. Text without its
  // newline waits in `pending_`, so "a\nb" hands on "a" now and "b" once a later pump brings its
  // newline.
  void pump() override {
    ++record().pumps;
    char chunk[256];
    ssize_t got = 0;
    while ((got = read(read_end_, chunk, sizeof chunk)) > 0) {
      pending_.append(chunk, static_cast<std::size_t>(got));
    }
    // The handler may close the editor: take each line off first.
    for (std::size_t end = pending_.find('\n'); end != std::string::npos;
         end = pending_.find('\n')) {
      const std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      settings_.message_handler(line);
    }
  }

 private:
  WebViewSettings settings_;
  int read_end_;
  int write_end_;
  std::string pending_;
};

}  // namespace
}  // namespace zumbak::testing

// The two calls the editor's core makes of its platform, answered from the
// record above.
namespace zumbak {

using testing::record;
using testing::ScriptedWebView;

// A failed pipe returns before the record is touched, so `made` counts only views that were really
// built. The bounds are copied out first because `settings` is moved into the view.
WebViewResult create_child_view(ParentWindow parent, WebViewSettings settings) {
  int ends[2];
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return std::string("no pipe");
  ++record().made;
  record().parent = parent;
  record().bounds = settings.bounds;
  return std::make_unique<ScriptedWebView>(std::move(settings), ends[0], ends[1]);
}

std::string child_view_obstacle(ParentWindow::Kind) {
  return record().obstacle;
}

}  // namespace zumbak

// C linkage keeps the symbol name unmangled, so it matches `kScriptedViewsSymbol` when the test
// looks it up.
extern "C" __attribute__((visibility("default"))) zumbak::testing::ScriptedViews*
zumbak_scripted_views() {
  return &zumbak::testing::record();
}
