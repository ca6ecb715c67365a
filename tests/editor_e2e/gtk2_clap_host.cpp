// A CLAP host built on GTK 2, as Debian's Ardour and Qtractor are: it opens
// the built Zumbak.clap's editor in a GTK 2 window of its own, pumps the
// editor from a 16 ms GLib timer, and writes "window <X11 id>" to standard
// output once the editor is open. It runs until it is killed or told to
// quit. A GTK 3 editor in this process would abort at GTK 3's start.
//
// For bench/editor-cost.sh it also takes, as arguments:
//   --closed  start without the editor;
//   --audio   play audio blocks on a thread of their own at the real rate
//             (256 frames at 48 kHz, SCHED_FIFO where allowed), each due
//             when the next one starts, and count the blocks that end
//             after that;
// and, one a line on standard input: "open", "close", "quit". It writes
// "opened", "drawn <ms>" (when the panel first shows its step lamps),
// "closed", and at "quit" "late <blocks> of <blocks>".

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "editor_e2e/gui_host.h"
#include "editor_e2e/panel_drawn.h"
#include "editor_e2e/x_parent.h"
#include "support/clap/clap_module.h"

namespace zumbak::testing {
namespace {

using Clock = std::chrono::steady_clock;

struct Gtk2Host {
  explicit Gtk2Host(GuiHost& clap_host) : host(clap_host) {}

  GuiHost& host;
  unsigned long window = 0;
  bool audio_thread = false;
  bool open = false;
  bool drawn = false;
  Clock::time_point opened_at;
  std::unique_ptr<XParent> looking;  // the host's window, to see the panel
  std::atomic<bool> playing{true};
  std::atomic<long> blocks{0};
  std::atomic<long> late{0};

  void open_editor() {
    if (open) return;
    opened_at = Clock::now();
    open = host.open_editor_in(window);
    drawn = false;
    const auto [width, height] = host.editor_size();
    gtk_window_resize(GTK_WINDOW(gtk_widget), static_cast<gint>(width), static_cast<gint>(height));
    say(open ? "opened" : "not opened");
  }
  void close_editor() {
    if (!open) return;
    host.gui()->hide(host.plugin());
    host.gui()->destroy(host.plugin());
    open = false;
    say("closed");
  }
  void tick() {
    if (!open) return;
    if (audio_thread) {
      host.pump_editor();
    } else {
      host.tick();
    }
    if (!drawn && panel_drawn(*looking)) {
      drawn = true;
      const auto ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - opened_at);
      say("drawn " + std::to_string(ms.count()));
    }
  }
  void play() {
    // As audio servers run their clients' audio threads, where allowed.
    sched_param realtime{};
    realtime.sched_priority = 70;
    const bool fifo = pthread_setschedparam(pthread_self(), SCHED_FIFO, &realtime) == 0;
    say(fifo ? "audio realtime" : "audio not realtime");
    constexpr auto kPeriod = std::chrono::microseconds(256'000'000 / 48'000);
    auto due = Clock::now() + kPeriod;
    while (playing.load()) {
      host.process_block();
      ++blocks;
      if (Clock::now() > due) ++late;
      std::this_thread::sleep_until(due);
      due += kPeriod;
    }
  }
  static void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

  GtkWidget* gtk_widget = nullptr;
};

gboolean on_tick(gpointer host) {
  static_cast<Gtk2Host*>(host)->tick();
  return G_SOURCE_CONTINUE;
}

gboolean on_command(GIOChannel* channel, GIOCondition, gpointer data) {
  auto* host = static_cast<Gtk2Host*>(data);
  gchar* line = nullptr;
  if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    return G_SOURCE_REMOVE;
  }
  const std::string command = g_strstrip(line);
  g_free(line);
  if (command == "open") host->open_editor();
  if (command == "close") host->close_editor();
  if (command == "quit") gtk_main_quit();
  return G_SOURCE_CONTINUE;
}

}  // namespace
}  // namespace zumbak::testing

int main(int argc, char** argv) {
  using namespace zumbak::testing;
  gtk_init(&argc, &argv);
  bool closed = false;
  bool audio = false;
  for (int i = 1; i < argc; ++i) {
    closed = closed || std::strcmp(argv[i], "--closed") == 0;
    audio = audio || std::strcmp(argv[i], "--audio") == 0;
  }
  ClapModule module;
  GuiHost clap_host(module);
  if (!clap_host.running()) return 1;
  Gtk2Host host{clap_host};
  host.audio_thread = audio;
  host.gtk_widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_resize(GTK_WINDOW(host.gtk_widget), 960, 540);
  gtk_widget_show(host.gtk_widget);
  host.window = GDK_WINDOW_XID(gtk_widget_get_window(host.gtk_widget));
  host.looking = std::make_unique<XParent>(host.window);
  Gtk2Host::say("window " + std::to_string(host.window));
  if (!closed) host.open_editor();

  std::thread audio_thread;
  if (audio) audio_thread = std::thread([&host] { host.play(); });
  GIOChannel* commands = g_io_channel_unix_new(STDIN_FILENO);
  g_io_add_watch(commands, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_command, &host);
  g_timeout_add(16, on_tick, &host);
  gtk_main();

  host.playing = false;
  if (audio_thread.joinable()) audio_thread.join();
  host.close_editor();
  Gtk2Host::say("late " + std::to_string(host.late.load()) + " of " +
                std::to_string(host.blocks.load()));
  return 0;
}
