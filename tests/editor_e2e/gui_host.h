#pragma once
// The CLAP test host with an editor window: the fake host, shaped after what
// a real Linux host offers (the gui and timer-support extensions and, unless
// asked for, no params, log or thread-check extension, so that gestures
// must come back through process() and log lines go to standard error),
// and on it one instance of the built Zumbak.clap, active and processing,
// with the X11 window its editor opens into. The test is the host's main
// thread and also plays its audio thread between ticks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "clap/abi/events.h"
#include "clap/abi/ext/gui.h"
#include "clap/abi/ext/posix_fd_support.h"
#include "clap/abi/ext/timer_support.h"
#include "editor_e2e/x_parent.h"
#include "support/clap/clap_module.h"
#include "support/clap/fake_host.h"
#include "support/clap/hosted_plugin.h"

namespace zumbak::testing {

// A parameter event the plug-in wrote to process()'s output events.
struct OutEvent {
  uint16_t type;
  clap::Id param_id;
  double value;  // value events only
};

struct GuiHostOptions {
  bool offer_log = false;
  bool offer_params = false;
  bool accept_resize = true;
  // As Carla does: the host then watches the descriptors the plug-in
  // registers (see fake_host() and on_fd()).
  bool offer_posix_fd_support = false;
};

class GuiHost {
 public:
  GuiHost(const ClapModule& module, GuiHostOptions options = {});
  GuiHost(const GuiHost&) = delete;
  GuiHost& operator=(const GuiHost&) = delete;

  bool running() const { return running_; }
  const clap::Plugin* plugin() const { return plugin_.plugin(); }
  const clap::PluginGui* gui() const { return gui_; }

  // The host's order: create, set_scale(1), set_parent, get_size, show.
  // The parent window is made at the size the editor reports.
  bool open_editor();
  // The same order into a window the host made itself (a GTK 2 window).
  bool open_editor_in(unsigned long window);
  // hide, then destroy; the parent window goes afterwards.
  void close_editor();
  XParent* parent() { return parent_.get(); }

  // One host tick: the editor's timer, the host's own X events, and one
  // audio block whose output events are collected.
  void tick();
  // The tick's first two parts, for a host that plays audio on a thread of
  // its own (which calls process_block).
  void pump_editor();
  void process_block();
  std::vector<OutEvent> out_events;

  // The saved state's JSON document (the bytes after the length), and a
  // document loaded as the host loads a project.
  std::string saved_state() const;
  bool load_state(const std::string& document) const;
  // The editor's size as the plug-in reports it.
  std::pair<uint32_t, uint32_t> editor_size() const;

  // What the plug-in asked of the host.
  const std::vector<std::string>& log_lines() const { return host_.log_lines; }
  const std::vector<std::pair<uint32_t, uint32_t>>& resize_requests() const {
    return host_.resize_requests;
  }
  int timers_registered() const { return host_.timers_registered; }
  // What the plug-in registered with the host (timer periods, descriptors).
  const FakeHost& fake_host() const { return host_; }
  // A watched descriptor is ready: the plug-in's posix-fd callback.
  void on_fd(int fd);
  int timers_unregistered() const { return host_.timers_unregistered; }

 private:
  // Opens into the window `window_of(width, height)` gives.
  bool open_editor_into(const std::function<unsigned long(uint32_t, uint32_t)>& window_of);

  FakeHost host_;
  // Declared before the instance, so that it goes after it.
  std::unique_ptr<XParent> parent_;
  HostedPlugin plugin_;
  bool running_ = false;
  const clap::PluginGui* gui_ = nullptr;
  const clap::PluginTimerSupport* timer_ = nullptr;
  const clap::PluginPosixFdSupport* fd_support_ = nullptr;
  clap::OutputEvents out_{};
};

}  // namespace zumbak::testing
