#pragma once
// A CLAP host for one plug-in instance. It offers the log, thread-check,
// timer-support, posix-fd-support, gui, preset-load, state and (when asked)
// params extensions and records what the plug-in asks of it; each offer can be
// withdrawn, as a host without that extension would. Threads are
// simulated: the thread check answers from `role`, which the test sets to
// say on which of the host's threads the next call is made. A test that runs
// a real audio thread names it in `audio_thread`; calls from that thread are
// audio-thread calls whatever `role` says, and only the other thread may
// touch `role`.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "clap/abi/ext/gui.h"
#include "clap/abi/ext/log.h"
#include "clap/abi/ext/params.h"
#include "clap/abi/ext/posix_fd_support.h"
#include "clap/abi/ext/preset_load.h"
#include "clap/abi/ext/state.h"
#include "clap/abi/ext/thread_check.h"
#include "clap/abi/ext/timer_support.h"
#include "clap/abi/host.h"

namespace zumbak::testing {

enum class ThreadRole { Main, Audio, Other };

class FakeHost {
 public:
  // The id the host gives every timer the plug-in registers.
  static constexpr clap::Id kTimerId = 1;

  FakeHost();
  FakeHost(const FakeHost&) = delete;
  FakeHost& operator=(const FakeHost&) = delete;

  const clap::Host* host() const { return &host_; }

  ThreadRole role = ThreadRole::Main;
  std::atomic<std::thread::id> audio_thread{};
  bool offer_log = true;
  bool offer_thread_check = true;
  bool offer_timer_support = true;
  bool offer_posix_fd_support = true;
  bool offer_params = false;
  bool accept_resize = true;
  // Called with the new size for each resize request the host accepts.
  std::function<void(uint32_t width, uint32_t height)> on_resize;
  std::vector<std::string> extension_queries;
  std::vector<std::string> log_lines;
  int restart_requests = 0;
  int callback_requests = 0;
  int flush_requests = 0;
  std::vector<uint32_t> rescans;  // the flags of each params rescan
  bool offer_state = true;
  int dirty_marks = 0;           // state mark_dirty calls
  int dirty_marks_off_main = 0;  // of those, made where the host's main thread is not
  int timers_registered = 0;
  std::vector<uint32_t> timer_periods;  // in milliseconds, one per registration
  int timers_unregistered = 0;
  std::map<int, clap::PosixFdFlags> watched_fds;  // registered and not unregistered
  int fds_registered = 0;
  int fds_unregistered = 0;
  std::vector<std::pair<uint32_t, uint32_t>> resize_requests;

  // What the plug-in told the host's preset-load extension.
  struct PresetLoadReport {
    uint32_t kind;
    std::string location;  // "(null)" for a null location
    std::string key;       // "(null)" for a null key
    std::string message;   // empty for "loaded"
  };
  bool offer_preset_load = true;
  std::vector<PresetLoadReport> presets_loaded;
  std::vector<PresetLoadReport> preset_load_errors;

 private:
  static FakeHost& self(const clap::Host* host);

  clap::Host host_;
  clap::HostLog log_;
  clap::HostThreadCheck thread_check_;
  clap::HostTimerSupport timer_support_;
  clap::HostPosixFdSupport posix_fd_support_;
  clap::HostGui gui_;
  clap::HostPresetLoad preset_load_;
  clap::HostParams params_;
  clap::HostState state_;
};

}  // namespace zumbak::testing
