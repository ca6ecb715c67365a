// The platform's side of the view tests: the views come from the fake
// factory each test hands the view, and whether a view can be opened at all
// is what `view_obstacle` says (nothing stands in the way unless a test
// says so).

#include "view_platform.h"

#include "editor/web_view.h"

namespace zumbak::testing {

std::string view_obstacle;

}  // namespace zumbak::testing

// The two calls the editor's core makes of its platform.
namespace zumbak {

WebViewResult create_child_view(ParentWindow, WebViewSettings) {
  return std::string("the view tests make their views through a factory of their own");
}

std::string child_view_obstacle(ParentWindow::Kind) {
  return testing::view_obstacle;
}

}  // namespace zumbak
