// A CLAP host built on GTK 2, as Debian's Ardour and Qtractor are: it opens
// the built Zumbak.clap's editor in a GTK 2 window of its own, pumps the
// editor and plays audio blocks from a 16 ms GLib timer, and writes
// "window <X11 id>" to standard output once the editor is open. It runs until
// it is killed. A GTK 3 editor in this process would abort at GTK 3's start.

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdio>

#include "clap_module.h"
#include "editor_e2e/gui_host.h"

namespace {

gboolean tick(gpointer host) {
  static_cast<zumbak::testing::GuiHost*>(host)->tick();
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  zumbak::testing::ClapModule module;
  zumbak::testing::GuiHost host(module);
  if (!host.running()) return 1;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_show(window);
  const unsigned long xid = GDK_WINDOW_XID(gtk_widget_get_window(window));
  if (!host.open_editor_in(xid)) return 1;
  const auto [width, height] = host.editor_size();
  gtk_window_resize(GTK_WINDOW(window), static_cast<gint>(width), static_cast<gint>(height));
  std::printf("window %lu\n", xid);
  std::fflush(stdout);
  g_timeout_add(16, tick, &host);
  gtk_main();
  return 0;
}
