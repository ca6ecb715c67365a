// The web view where the platform has none (yet): every opening fails with
// this reason, and the editor takes its failure path.

#include "editor/web_view.h"

namespace zumbak {

WebViewResult create_child_view(ParentWindow, WebViewSettings) {
  return std::string("this build has no web view for the platform");
}

}  // namespace zumbak
