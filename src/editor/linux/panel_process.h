#pragma once
// Starting the panel program as a child of the host's process. It is started
// with posix_spawn, so no copy of the host ever runs, and gets exactly one
// descriptor of the host's: its end of the socket, as descriptor 3 (its
// standard descriptors read and write /dev/null; everything else is closed).
// Its environment holds only what X11 and WebKit need:
//   DISPLAY, XAUTHORITY      to reach the X server the host's window is on;
//   HOME, XDG_RUNTIME_DIR    where GTK, GLib and fontconfig keep their
//                            settings and caches;
//   DBUS_SESSION_BUS_ADDRESS for the accessibility bridge (screen readers);
//   GDK_SCALE=1              the program scales the page itself, by the
//                            host's factor, and GTK must not do it again.
// Ending and reaping it is the owner's (panel_host.h): nothing here waits.
//
// Threads: the host's main thread.

#include <sys/types.h>

#include <string>
#include <variant>
#include <vector>

namespace zumbak::linux_view {

// Empty when `path` is a program that can be started (a regular file with
// its execute bit, an ELF binary or a `#!` script); otherwise why not.
std::string program_obstacle(const std::string& path);

// Starts `program` with `arguments` and `socket` as its descriptor 3: its
// process id, or why not. `socket` stays the caller's.
std::variant<pid_t, std::string> start_panel_process(const std::string& program,
                                                     const std::vector<std::string>& arguments,
                                                     int socket);

}  // namespace zumbak::linux_view
