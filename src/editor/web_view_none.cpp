// The web view where the platform has none (yet): every opening fails with
// this reason, and the editor takes its failure path.

#include "editor/web_view.h"

namespace zumbak {

namespace {
constexpr char kNoWebView[] = "this build has no web view for the platform";
}

WebViewResult create_child_view(ParentWindow, WebViewSettings) {
  return std::string(kNoWebView);
}

std::string child_view_obstacle(ParentWindow::Kind) {
  return kNoWebView;
}

}  // namespace zumbak
