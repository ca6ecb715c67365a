// A CLAP host built on GTK 2, as Debian's Ardour and Qtractor are: it opens
// the built Zumbak.clap's editor in a GTK 2 window of its own, pumps the
// editor from a GLib timer at the period the plug-in registered, while it
// holds one, and writes "window <X11 id>" to standard output once
// the editor is open. It runs until it is killed or told to quit. A GTK 3
// editor in this process would abort at GTK 3's start.
//
// For bench/editor-cost.sh it also takes, as arguments:
//   --closed         start without the editor;
//   --audio          play audio blocks on a thread of their own at the real
//                    rate (256 frames at 48 kHz, SCHED_FIFO where allowed),
//                    each due when the next one starts, and count the
//                    blocks that end after that;
//   --watch-fds      offer posix-fd-support and watch the descriptors the
//                    plug-in registers in GLib's loop, as Carla does;
//   --instances N    N instances, each with its editor in a window of its
//                    own (one "window" line each);
//   --module PATH    the CLAP file to load instead of the built one;
// and, one a line on standard input: "open", "close", "hide", "show" (every
// instance's editor), "quit". It writes "opened", "drawn <ms>" once per
// instance when its panel first shows its step lamps (milliseconds since
// the "open"), "closed <ms>" (how long the host's hide and destroy calls of
// all editors took, in milliseconds with three decimals), "hidden",
// "shown", and at "quit" "late <blocks> of <blocks>".

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor_e2e/gui_host.h"
#include "editor_e2e/panel_drawn.h"
#include "editor_e2e/x_parent.h"
#include "support/clap/clap_module.h"

namespace zumbak::testing {
namespace {

using Clock = std::chrono::steady_clock;

void say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One instance and its editor window.
struct Instance {
  explicit Instance(const ClapModule& module, bool watch_fds)
      : host(module, GuiHostOptions{.offer_posix_fd_support = watch_fds}) {}
  ~Instance() {
    for (const auto& [fd, source] : fd_sources) g_source_remove(source);
    if (timer_source != 0) g_source_remove(timer_source);
  }

  GuiHost host;
  GtkWidget* gtk_widget = nullptr;
  unsigned long window = 0;
  std::unique_ptr<XParent> looking;  // the host's window, to see the panel
  bool open = false;
  bool drawn = false;
  guint timer_source = 0;
  uint32_t timer_period = 0;
  std::map<int, guint> fd_sources;  // GLib watches of the registered descriptors

  void make_window() {
    gtk_widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_resize(GTK_WINDOW(gtk_widget), 960, 540);
    gtk_widget_show(gtk_widget);
    window = GDK_WINDOW_XID(gtk_widget_get_window(gtk_widget));
    looking = std::make_unique<XParent>(window);
  }
  void open_editor() {
    if (open) return;
    open = host.open_editor_in(window);
    drawn = false;
    const auto [width, height] = host.editor_size();
    gtk_window_resize(GTK_WINDOW(gtk_widget), static_cast<gint>(width), static_cast<gint>(height));
    follow_registrations();
  }
  void close_editor() {
    if (!open) return;
    host.gui()->hide(host.plugin());
    host.gui()->destroy(host.plugin());
    open = false;
    follow_registrations();
  }
  // The host's timer at the period the plug-in asked for, and a watch for
  // each descriptor it registered.
  void follow_registrations();
};

struct Gtk2Host {
  std::vector<std::unique_ptr<Instance>> instances;
  bool audio_thread = false;
  Clock::time_point opened_at;
  std::atomic<bool> playing{true};
  std::atomic<long> blocks{0};
  std::atomic<long> late{0};

  void open_all() {
    opened_at = Clock::now();
    bool all = true;
    for (auto& instance : instances) {
      instance->open_editor();
      all = all && instance->open;
    }
    say(all ? "opened" : "not opened");
  }
  void close_all() {
    const Clock::time_point start = Clock::now();
    for (auto& instance : instances) instance->close_editor();
    char line[64];
    std::snprintf(line, sizeof line, "closed %.3f", milliseconds_since(start));
    say(line);
  }
  void show_all(bool shown) {
    for (auto& instance : instances) {
      if (!instance->open) continue;
      if (shown) {
        instance->host.gui()->show(instance->host.plugin());
      } else {
        instance->host.gui()->hide(instance->host.plugin());
      }
    }
    say(shown ? "shown" : "hidden");
  }
  void tick(Instance& instance) {
    if (!instance.open) return;
    if (audio_thread) {
      instance.host.pump_editor();
    } else {
      instance.host.tick();
    }
    instance.follow_registrations();
    if (!instance.drawn && panel_drawn(*instance.looking)) {
      instance.drawn = true;
      say("drawn " + std::to_string(static_cast<long>(milliseconds_since(opened_at))));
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
      for (auto& instance : instances) instance->host.process_block();
      ++blocks;
      if (Clock::now() > due) ++late;
      std::this_thread::sleep_until(due);
      due += kPeriod;
    }
  }
};

Gtk2Host* the_host = nullptr;

gboolean on_tick(gpointer data) {
  the_host->tick(*static_cast<Instance*>(data));
  return G_SOURCE_CONTINUE;
}

gboolean on_fd_ready(gint fd, GIOCondition, gpointer data) {
  auto* instance = static_cast<Instance*>(data);
  if (instance->open) instance->host.on_fd(fd);
  return G_SOURCE_CONTINUE;
}

void Instance::follow_registrations() {
  const FakeHost& fake = host.fake_host();
  const bool timed = fake.timers_registered > fake.timers_unregistered;
  const uint32_t period = timed ? fake.timer_periods.back() : 0;
  if (period != timer_period) {
    if (timer_source != 0) g_source_remove(timer_source);
    timer_source = period != 0 ? g_timeout_add(period, on_tick, this) : 0;
    timer_period = period;
  }
  const auto& watched = host.fake_host().watched_fds;
  for (auto it = fd_sources.begin(); it != fd_sources.end();) {
    if (watched.count(it->first) == 0) {
      g_source_remove(it->second);
      it = fd_sources.erase(it);
    } else {
      ++it;
    }
  }
  for (const auto& [fd, flags] : watched) {
    if (fd_sources.count(fd) != 0) continue;
    fd_sources[fd] = g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                   on_fd_ready, this);
  }
}

gboolean on_command(GIOChannel* channel, GIOCondition, gpointer data) {
  auto* host = static_cast<Gtk2Host*>(data);
  gchar* line = nullptr;
  if (g_io_channel_read_line(channel, &line, nullptr, nullptr, nullptr) != G_IO_STATUS_NORMAL) {
    return G_SOURCE_REMOVE;
  }
  const std::string command = g_strstrip(line);
  g_free(line);
  if (command == "open") host->open_all();
  if (command == "close") host->close_all();
  if (command == "hide") host->show_all(false);
  if (command == "show") host->show_all(true);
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
  bool watch_fds = false;
  int count = 1;
  std::string module_path = ClapModule::path();
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    closed = closed || argument == "--closed";
    audio = audio || argument == "--audio";
    watch_fds = watch_fds || argument == "--watch-fds";
    if (argument == "--instances" && i + 1 < argc) count = std::max(1, std::atoi(argv[++i]));
    if (argument == "--module" && i + 1 < argc) module_path = argv[++i];
  }
  ClapModule module(module_path);
  Gtk2Host host;
  the_host = &host;
  host.audio_thread = audio;
  for (int i = 0; i < count; ++i) {
    host.instances.push_back(std::make_unique<Instance>(module, watch_fds));
    Instance& instance = *host.instances.back();
    if (!instance.host.running()) return 1;
    instance.make_window();
    instance.follow_registrations();
    say("window " + std::to_string(instance.window));
  }
  if (!closed) host.open_all();

  std::thread audio_thread;
  if (audio) audio_thread = std::thread([&host] { host.play(); });
  GIOChannel* commands = g_io_channel_unix_new(STDIN_FILENO);
  g_io_add_watch(commands, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP), on_command, &host);
  gtk_main();

  host.playing = false;
  if (audio_thread.joinable()) audio_thread.join();
  for (auto& instance : host.instances) instance->close_editor();
  say("late " + std::to_string(host.late.load()) + " of " + std::to_string(host.blocks.load()));
  host.instances.clear();
  return 0;
}
