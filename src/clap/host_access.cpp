/*
 * Looks up the host's extension tables and keeps the usable ones. A table that lacks a function
 * this module needs is stored as null, so users test one pointer and can then call through it.
 */
#include "clap/host_access.h"

namespace zumbak {

const void* HostAccess::extension(const char* id) const {
  if (host_ == nullptr || host_->get_extension == nullptr) return nullptr;
  return host_->get_extension(host_, id);
}

// Until this has run, the thread check is null and both predicates answer true, so
// ClapInstance::init calls it before testing for the main thread.
void HostAccess::query_extensions() {
  log_ = static_cast<const clap::HostLog*>(extension(clap::kExtLog));
  if (log_ != nullptr && log_->log == nullptr) log_ = nullptr;

  thread_check_ = static_cast<const clap::HostThreadCheck*>(extension(clap::kExtThreadCheck));
  // Both predicates must be there, since each is called without a further test.
  if (thread_check_ != nullptr &&
      (thread_check_->is_main_thread == nullptr || thread_check_->is_audio_thread == nullptr)) {
    thread_check_ = nullptr;
  }

  timer_support_ = static_cast<const clap::HostTimerSupport*>(extension(clap::kExtTimerSupport));
  // Registering without a way to unregister would leave a timer that cannot be taken back, so half
  // a table counts as none.
  if (timer_support_ != nullptr &&
      (timer_support_->register_timer == nullptr || timer_support_->unregister_timer == nullptr)) {
    timer_support_ = nullptr;
  }

  posix_fd_support_ =
      static_cast<const clap::HostPosixFdSupport*>(extension(clap::kExtPosixFdSupport));
  if (posix_fd_support_ != nullptr &&
      (posix_fd_support_->register_fd == nullptr || posix_fd_support_->unregister_fd == nullptr)) {
    posix_fd_support_ = nullptr;
  }

  params_ = static_cast<const clap::HostParams*>(extension(clap::kExtParams));
  if (params_ != nullptr && params_->request_flush == nullptr) params_ = nullptr;

  gui_ = static_cast<const clap::HostGui*>(extension(clap::kExtGui));
  if (gui_ != nullptr && gui_->request_resize == nullptr) gui_ = nullptr;

  state_ = static_cast<const clap::HostState*>(extension(clap::kExtState));
  if (state_ != nullptr && state_->mark_dirty == nullptr) state_ = nullptr;
}

void HostAccess::mark_dirty() const {
  // Without a thread check the second test passes on whichever thread this is called from.
  if (state_ != nullptr && on_main_thread()) state_->mark_dirty(host_);
}

bool HostAccess::on_main_thread() const {
  return thread_check_ == nullptr || thread_check_->is_main_thread(host_);
}

bool HostAccess::on_audio_thread() const {
  return thread_check_ == nullptr || thread_check_->is_audio_thread(host_);
}

}  // namespace zumbak
