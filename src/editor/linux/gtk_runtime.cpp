#include "editor/linux/gtk_runtime.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace zumbak::linux_view {

namespace {

// One tick drains everything pending: a single iteration per tick runs the
// page's scripts but never paints or applies a resize. Measured drains stay
// near 25 iterations; the cap only guards the host against a flood.
constexpr int kMaxIterationsPerPump = 100;

std::atomic<bool> gtk_running{false};
std::atomic<std::thread::id> gtk_thread{};
int open_traps = 0;  // GTK's thread only

bool on_gtk_thread() {
  return gtk_running.load(std::memory_order_acquire) &&
         gtk_thread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

bool host_runs_gtk2() {
  // A symbol that only GTK 2 has, visible when the host loaded GTK 2.
  return dlsym(RTLD_DEFAULT, "gtk_progress_get_type") != nullptr;
}

std::string initialise(const GtkApi& gtk) {
  static bool prepared = false;
  if (!prepared) {
    // GTK would otherwise switch the whole host to the user's locale, and
    // the host's own number formatting with it.
    gtk.gtk_disable_setlocale();
    gtk.gdk_set_allowed_backends("x11");
    prepared = true;
  }
  // gtk_init would end the process without a display; this one answers.
  if (!gtk.gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0'
               ? std::string("cannot open the X11 display ") + display
               : std::string("no X11 display (DISPLAY is not set)");
  }
  if (gtk.gdk_display_get_default() == nullptr) return "GTK has no default display";
  return {};
}

}  // namespace

GtkStart start_gtk() {
  if (gtk_running.load(std::memory_order_acquire)) {
    if (!on_gtk_thread()) return std::string("GTK runs on another thread of the host");
    return std::get<const GtkApi*>(load_gtk_api());
  }
  if (host_runs_gtk2()) return std::string("the host uses GTK 2, which cannot host GTK 3");
  GtkApiResult api = load_gtk_api();
  if (auto* why = std::get_if<std::string>(&api)) return *why;
  const GtkApi& gtk = *std::get<const GtkApi*>(api);
  std::string why = initialise(gtk);
  if (!why.empty()) return why;
  gtk_thread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  gtk_running.store(true, std::memory_order_release);
  return &gtk;
}

void pump_gtk() {
  if (!on_gtk_thread()) return;
  const GtkApi& gtk = *std::get<const GtkApi*>(load_gtk_api());
  for (int i = 0; i < kMaxIterationsPerPump && gtk.g_main_context_pending(nullptr); ++i) {
    gtk.g_main_context_iteration(nullptr, FALSE);
  }
}

XErrorTrap::XErrorTrap(const GtkApi& gtk) : gtk_(gtk) {
  if (open_traps++ == 0) gtk_.gdk_x11_display_error_trap_push(gtk_.gdk_display_get_default());
}

XErrorTrap::~XErrorTrap() {
  if (--open_traps == 0) {
    GdkDisplay* display = gtk_.gdk_display_get_default();
    // Errors still on their way belong to the trap: collect them first.
    gtk_.gdk_display_sync(display);
    gtk_.gdk_x11_display_error_trap_pop_ignored(display);
  }
}

}  // namespace zumbak::linux_view
