// The Linux backend of the editor's web view: WebKitGTK embedded into the
// host's X11 window. Every reason it cannot embed comes back as text for
// the editor's failure line.

#include <cstdlib>
#include <string>
#include <utility>

#include "editor/linux/gtk_runtime.h"
#include "editor/linux/webkit_view.h"
#include "editor/web_view.h"

namespace zumbak {

WebViewResult create_child_view(ParentWindow parent, WebViewSettings settings) {
  if (parent.kind != ParentWindow::Kind::X11) return std::string("the parent is not an X11 window");
  if (parent.handle == 0) return std::string("the host gave no parent window");
  linux_view::GtkStart gtk = linux_view::start_gtk();
  if (const auto* why = std::get_if<std::string>(&gtk)) return *why;
  return linux_view::WebKitChildView::create(*std::get<const linux_view::GtkApi*>(gtk),
                                             static_cast<unsigned long>(parent.handle),
                                             std::move(settings));
}

std::string child_view_obstacle(ParentWindow::Kind kind) {
  if (kind != ParentWindow::Kind::X11) return "the parent is not an X11 window";
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "no X11 display (DISPLAY is not set)";
  return {};
}

}  // namespace zumbak
