#pragma once
// The host as one plug-in instance sees it: the host table handed to the
// factory and the host extensions looked up once, in init. The thread
// predicates answer true when the host offers no thread check, because then
// nothing can be told apart.

#include "clap/abi/ext/gui.h"
#include "clap/abi/ext/log.h"
#include "clap/abi/ext/params.h"
#include "clap/abi/ext/posix_fd_support.h"
#include "clap/abi/ext/state.h"
#include "clap/abi/ext/thread_check.h"
#include "clap/abi/ext/timer_support.h"
#include "clap/abi/host.h"

namespace zumbak {

class HostAccess {
 public:
  explicit HostAccess(const clap::Host* host) : host_(host) {}

  // Looks the host extensions up; the host allows this from init on.
  void query_extensions();

  bool on_main_thread() const;
  bool on_audio_thread() const;

  // Tells the host that the project changed, through its state extension,
  // when it has one and this is its main thread; otherwise nothing.
  void mark_dirty() const;

  const clap::Host* host() const { return host_; }
  // For the editor: the host's log sink, timers, descriptor watch, flush
  // requests and resize requests, or null.
  const clap::HostLog* log() const { return log_; }
  const clap::HostTimerSupport* timer_support() const { return timer_support_; }
  const clap::HostPosixFdSupport* posix_fd_support() const { return posix_fd_support_; }
  const clap::HostParams* params() const { return params_; }
  const clap::HostGui* gui() const { return gui_; }
  // The host's state extension, for telling it that the project changed.
  const clap::HostState* state() const { return state_; }

 private:
  const void* extension(const char* id) const;

  const clap::Host* host_;
  const clap::HostLog* log_ = nullptr;
  const clap::HostParams* params_ = nullptr;
  const clap::HostGui* gui_ = nullptr;
  const clap::HostState* state_ = nullptr;
  const clap::HostThreadCheck* thread_check_ = nullptr;
  const clap::HostTimerSupport* timer_support_ = nullptr;
  const clap::HostPosixFdSupport* posix_fd_support_ = nullptr;
};

}  // namespace zumbak
