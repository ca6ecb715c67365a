// The Linux backend of the editor's web view: the panel program, found
// beside the plug-in's binary, embeds WebKitGTK into the host's X11 window
// from a process of its own. Every reason it cannot comes back as text for
// the editor's failure line: at once when the program cannot be started,
// later through the failure handler when it cannot embed or stops working.

#include <cstdlib>
#include <string>
#include <utility>

#include "editor/linux/panel_program_path.h"
#include "editor/linux/panel_view.h"
#include "editor/web_view.h"

namespace zumbak {

namespace {

std::string display_obstacle(ParentWindow::Kind kind) {
  if (kind != ParentWindow::Kind::X11) return "the parent is not an X11 window";
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return "no X11 display (DISPLAY is not set)";
  return {};
}

// The program's path, or empty with the failure line's reason in `why`.
std::string panel_program(std::string& why) {
  std::string looked_at;
  std::string program = linux_view::find_panel_program(&looked_at);
  if (program.empty()) why = "the panel program is missing (looked for " + looked_at + ")";
  return program;
}

}  // namespace

WebViewResult create_child_view(ParentWindow parent, WebViewSettings settings) {
  std::string why = display_obstacle(parent.kind);
  if (!why.empty()) return why;
  if (parent.handle == 0) return std::string("the host gave no parent window");
  const std::string program = panel_program(why);
  if (program.empty()) return why;
  return linux_view::PanelView::create(program, parent, std::move(settings));
}

std::string child_view_obstacle(ParentWindow::Kind kind) {
  std::string why = display_obstacle(kind);
  if (why.empty()) panel_program(why);
  return why;
}

}  // namespace zumbak
