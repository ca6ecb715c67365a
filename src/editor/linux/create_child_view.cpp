// The Linux backend of the editor's web view: the panel program, found
// beside the plug-in's binary, embeds WebKitGTK into the host's X11 window
// from a process of its own, one process for every editor of the module.
// Every reason it cannot comes back as text for the editor's failure line:
// at once when the program cannot be started, later through the failure
// handler when it cannot embed or stops working.

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "editor/linux/panel_host.h"
#include "editor/linux/panel_process.h"
#include "editor/linux/panel_program_path.h"
#include "editor/web_view.h"

namespace zumbak {

namespace {

// How long the program keeps a closed editor's page hidden for the next
// opening, and how long it stays once it has no page at all.
constexpr unsigned long kKeepPageMs = 60'000;
constexpr unsigned long kLingerMs = 5'000;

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
  if (program.empty()) {
    // Something at a place that is not a program it can run is named for
    // what it is, not called missing.
    for (const std::string& place : linux_view::panel_program_places()) {
      if (access(place.c_str(), F_OK) != 0) continue;
      why = linux_view::program_obstacle(place);
      if (!why.empty()) return {};
    }
    why = "the panel program is missing (looked for " + looked_at + ")";
    return {};
  }
  why = linux_view::program_obstacle(program);
  return why.empty() ? program : std::string();
}

// A time in milliseconds from the host's environment, for tests that cannot
// wait a minute; `fallback` unless it is a plain number up to ten minutes.
unsigned long milliseconds_setting(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  return *end == '\0' && text[0] >= '0' && text[0] <= '9' && value <= 600'000 ? value : fallback;
}

// What the program is told on its command line: the host's process id (it
// ends when that is no longer its parent), the scheme, the start address,
// and how long it keeps pages and lingers (milliseconds).
std::vector<std::string> program_arguments(const WebViewSettings& settings) {
  return {std::to_string(getpid()), settings.scheme, settings.start_address,
          std::to_string(milliseconds_setting("ZUMBAK_PANEL_KEEP_MS", kKeepPageMs)),
          std::to_string(milliseconds_setting("ZUMBAK_PANEL_LINGER_MS", kLingerMs))};
}

linux_view::ProgramStart start_program(const std::string& program,
                                       const WebViewSettings& settings) {
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    return std::string("cannot make a socket for the panel program: ") + std::strerror(errno);
  }
  auto started = linux_view::start_panel_process(program, program_arguments(settings), sockets[1]);
  close(sockets[1]);
  if (auto* why = std::get_if<std::string>(&started)) {
    close(sockets[0]);
    return std::move(*why);
  }
  return linux_view::StartedProgram{sockets[0], std::get<pid_t>(started)};
}

}  // namespace

WebViewResult create_child_view(ParentWindow parent, WebViewSettings settings) {
  std::string why = display_obstacle(parent.kind);
  if (!why.empty()) return why;
  if (parent.handle == 0) return std::string("the host gave no parent window");
  const std::string program = panel_program(why);
  if (program.empty()) return why;
  return linux_view::PanelHost::shared().open(
      parent, std::move(settings),
      [&program](const WebViewSettings& s) { return start_program(program, s); });
}

std::string child_view_obstacle(ParentWindow::Kind kind) {
  std::string why = display_obstacle(kind);
  if (why.empty()) panel_program(why);
  return why;
}

}  // namespace zumbak
