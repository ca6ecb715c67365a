#pragma once
// GTK as one runtime for the whole process, shared by every open editor of
// every plug-in instance: loaded and initialised by the first opening,
// never shut down (GTK cannot be).
//
// Threads: GTK belongs to the thread that initialised it (the host's main
// thread). `start_gtk` refuses any other thread once GTK runs; `pump_gtk`
// does nothing there, so a host timer that fires on another thread (some
// VST3 hosts do this) skips its tick instead of touching GTK. Everything
// else here is called on GTK's thread only.

#include <string>
#include <variant>

#include "editor/linux/gtk_api.h"

namespace zumbak::linux_view {

// GTK ready for use on the calling thread, or why not: no GTK or WebKitGTK
// on the machine, a host that already runs GTK 2 (whose symbols clash with
// GTK 3's), no X11 display (retried at the next opening), or a call from
// another thread than the one GTK runs on.
using GtkStart = std::variant<const GtkApi*, std::string>;
GtkStart start_gtk();

// Runs GLib's pending work on GTK's thread: every pending source, up to a
// cap per call so that a flood of events can never hold the host's thread.
void pump_gtk();

// While any editor is open, X errors on GDK's connection are trapped: GDK's
// own handler ends the process on an untrapped error, which a host that
// destroys its window before closing the editor would otherwise cause.
class XErrorTrap {
 public:
  explicit XErrorTrap(const GtkApi& gtk);
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

 private:
  const GtkApi& gtk_;
};

}  // namespace zumbak::linux_view
