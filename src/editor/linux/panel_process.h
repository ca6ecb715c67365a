#pragma once
// The panel program as a child of the host's process. It is started with
// posix_spawn, so no copy of the host ever runs, and gets exactly one
// descriptor of the host's: its end of the socket, as descriptor 3 (its
// standard descriptors read and write /dev/null; everything else is closed).
// Its environment holds only what X11 and WebKit need:
//   DISPLAY, XAUTHORITY      to reach the X server the host's window is on;
//   HOME, XDG_RUNTIME_DIR    where GTK, GLib and fontconfig keep their
//                            settings and caches;
//   DBUS_SESSION_BUS_ADDRESS for the accessibility bridge (screen readers);
//   GDK_SCALE=1              the program scales the page itself, by the
//                            host's factor, and GTK must not do it again.
// Ending it: it is asked (by the caller, over the socket), given a short
// time to leave, then killed; it is always reaped, so no zombie stays.
//
// Threads: started and ended on the host's main thread.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace zumbak::linux_view {

class PanelProcess {
 public:
  PanelProcess() = default;
  ~PanelProcess() { end(std::chrono::milliseconds(0)); }
  PanelProcess(const PanelProcess&) = delete;
  PanelProcess& operator=(const PanelProcess&) = delete;

  // Starts `program` with `arguments` and `socket` as its descriptor 3;
  // empty on success, else why not. `socket` stays the caller's.
  std::string start(const std::string& program, const std::vector<std::string>& arguments,
                    int socket);
  // Waits up to `grace` for the process to end by itself, then kills it;
  // it is reaped either way.
  void end(std::chrono::milliseconds grace);
  // Kills it without waiting; `end` reaps it later if it is not gone yet.
  void kill_now();
  pid_t pid() const { return pid_; }

 private:
  bool reaped();
  pid_t pid_ = 0;
};

}  // namespace zumbak::linux_view
