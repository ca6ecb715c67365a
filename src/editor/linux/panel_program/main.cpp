// zumbak-panel: the panel's web view in a process of its own, started by the
// plug-in (see panel_process.h) with its end of the socket as descriptor 3
// and, as arguments: the parent X11 window, the width and height in logical
// points, the scale in thousandths (0: the X server's own), the host's
// process id, the scheme and the start address. It speaks the protocol of
// panel_protocol.h and runs GTK's main loop until the plug-in asks it to
// quit or goes away: the socket's end, the parent-death signal, and a host
// that had already gone before this program could ask for that signal.

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "editor/linux/panel_program/panel_window.h"
#include "editor/linux/panel_program/plugin_socket.h"
#include "editor/linux/panel_protocol.h"

namespace zumbak::panel_program {
namespace {

namespace pp = panel_protocol;

constexpr int kPluginSocket = 3;

struct Arguments {
  PanelSettings settings;
  pid_t host = 0;
};

std::optional<unsigned long> number(const char* text) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0') return std::nullopt;
  return value;
}

std::optional<Arguments> read_arguments(int argc, char** argv) {
  if (argc != 8) return std::nullopt;
  const auto parent = number(argv[1]);
  const auto width = number(argv[2]);
  const auto height = number(argv[3]);
  const auto thousandths = number(argv[4]);
  const auto host = number(argv[5]);
  if (!parent || !width || !height || !thousandths || !host) return std::nullopt;
  Arguments a;
  a.settings.parent = *parent;
  a.settings.width = static_cast<uint32_t>(*width);
  a.settings.height = static_cast<uint32_t>(*height);
  a.settings.scale = pp::scale_of(pp::Scale{static_cast<uint32_t>(*thousandths)});
  a.settings.scheme = argv[6];
  a.settings.start_address = argv[7];
  a.host = static_cast<pid_t>(*host);
  return a;
}

// What arrives from the plug-in, in GLib's loop.
struct Session {
  PluginSocket plugin{kPluginSocket};
  PanelWindow* window = nullptr;
  bool greeted = false;

  // False when the program should end.
  bool handle(const pp::Frame& frame) {
    const std::optional<pp::Decoded> decoded = pp::decode(frame);
    if (!greeted) {
      const auto* hello = decoded ? std::get_if<pp::Hello>(&*decoded) : nullptr;
      if (hello == nullptr || hello->version != pp::kVersion) {
        plugin.send_failed("the panel program speaks protocol version " +
                           std::to_string(pp::kVersion));
        return false;
      }
      greeted = true;
      return true;
    }
    if (!decoded) return true;
    if (const auto* response = std::get_if<pp::Response>(&*decoded)) {
      window->respond(*response);
    } else if (const auto* resize = std::get_if<pp::Resize>(&*decoded)) {
      window->resize(resize->width, resize->height);
    } else if (const auto* scale = std::get_if<pp::Scale>(&*decoded)) {
      window->set_scale(pp::scale_of(*scale));
    } else if (const auto* visible = std::get_if<pp::Visible>(&*decoded)) {
      window->set_host_visible(visible->visible);
    } else if (std::holds_alternative<pp::StateBlock>(*decoded)) {
      window->take_state_block(plugin.take_descriptor());
    } else if (std::holds_alternative<pp::Quit>(*decoded)) {
      return false;
    }
    return true;
  }
};

gboolean on_plugin_readable(gint, GIOCondition, gpointer data) {
  auto* session = static_cast<Session*>(data);
  bool going_on = session->plugin.read_available();
  while (going_on) {
    const std::optional<pp::Frame> frame = session->plugin.next();
    if (!frame) break;
    going_on = session->handle(*frame);
  }
  if (going_on) return G_SOURCE_CONTINUE;
  session->window->closing();
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

int run(const Arguments& arguments) {
  Session session;
  if (!session.plugin.send_hello()) return 1;
  // GDK would otherwise pick Wayland where the host's window is X11.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    session.plugin.send_failed(std::string("cannot open the X11 display ") +
                               (display != nullptr ? display : ""));
    return 1;
  }
  // GDK ends the process on an X error nobody trapped; the host may
  // destroy its window at any moment, so every error is trapped.
  gdk_x11_display_error_trap_push(gdk_display_get_default());

  PanelWindow window(session.plugin, arguments.settings);
  session.window = &window;
  const std::string why = window.build();
  if (!why.empty()) {
    session.plugin.send_failed(why);
    return 1;
  }
  g_unix_fd_add(kPluginSocket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                on_plugin_readable, &session);
  gtk_main();
  return 0;
}

}  // namespace
}  // namespace zumbak::panel_program

int main(int argc, char** argv) {
  using namespace zumbak::panel_program;
  const std::optional<Arguments> arguments = read_arguments(argc, argv);
  if (!arguments) return 2;
  // The parent-death signal follows the host's thread that started this
  // program (its main thread, where editors open); the socket's end is what
  // ends the program in every other case.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != arguments->host) return 0;
  return run(*arguments);
}
