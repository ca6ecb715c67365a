/*
 * Fills the CLAP host struct and its extension structs with captureless lambdas, which convert to
 * the plain function pointers the C interface needs. A callback that needs state gets its FakeHost
 * back through host_data and records the call in public fields for the test to inspect. The offer
 * flags are read at query time, so a test must set them before the plug-in asks for the extension.
 */
#include "support/clap/fake_host.h"

#include <cstring>

namespace zumbak::testing {

namespace {

std::string text(const char* t) {
  return t != nullptr ? t : "(null)";
}

}  // namespace

FakeHost& FakeHost::self(const clap::Host* host) {
  return *static_cast<FakeHost*>(host->host_data);
}

FakeHost::FakeHost() {
  host_.clap_version = clap::kVersion;
  // The struct holds this object's address, so a FakeHost has to stay where it was built for as
  // long as the plug-in may call it.
  host_.host_data = this;
  host_.name = "Zumbak test host";
  host_.vendor = "Zumbak";
  host_.url = "";
  host_.version = "1.0.0";
  host_.get_extension = [](const clap::Host* h, const char* id) -> const void* {
    FakeHost& s = self(h);
    // Recorded before the offer flags are looked at, so refused and unknown ids show up in the
    // list too.
    s.extension_queries.emplace_back(id);
    if (std::strcmp(id, clap::kExtLog) == 0 && s.offer_log) return &s.log_;
    if (std::strcmp(id, clap::kExtThreadCheck) == 0 && s.offer_thread_check) {
      return &s.thread_check_;
    }
    if (std::strcmp(id, clap::kExtTimerSupport) == 0 && s.offer_timer_support) {
      return &s.timer_support_;
    }
    if (std::strcmp(id, clap::kExtPosixFdSupport) == 0 && s.offer_posix_fd_support) {
      return &s.posix_fd_support_;
    }
    if (std::strcmp(id, clap::kExtGui) == 0) return &s.gui_;
    if (std::strcmp(id, clap::kExtPresetLoad) == 0 && s.offer_preset_load) return &s.preset_load_;
    if (std::strcmp(id, clap::kExtParams) == 0 && s.offer_params) return &s.params_;
    if (std::strcmp(id, clap::kExtState) == 0 && s.offer_state) return &s.state_;
    return nullptr;
  };
  host_.request_restart = [](const clap::Host* h) { ++self(h).restart_requests; };
  host_.request_process = [](const clap::Host*) {};
  host_.request_callback = [](const clap::Host* h) { ++self(h).callback_requests; };

  log_.log = [](const clap::Host* h, clap::LogSeverity, const char* msg) {
    self(h).log_lines.emplace_back(msg);
  };
  thread_check_.is_main_thread = [](const clap::Host* h) {
    const FakeHost& s = self(h);
    // The thread id is compared first, so on the named audio thread the && stops before reading
    // role, which is not atomic. With audio_thread left at its default, no running thread matches
    // and role alone decides.
    return std::this_thread::get_id() != s.audio_thread.load() && s.role == ThreadRole::Main;
  };
  thread_check_.is_audio_thread = [](const clap::Host* h) {
    const FakeHost& s = self(h);
    return std::this_thread::get_id() == s.audio_thread.load() || s.role == ThreadRole::Audio;
  };
  timer_support_.register_timer = [](const clap::Host* h, uint32_t period_ms, clap::Id* id) {
    ++self(h).timers_registered;
    self(h).timer_periods.push_back(period_ms);
    *id = kTimerId;
    return true;
  };
  preset_load_.on_error = [](const clap::Host* h, uint32_t kind, const char* location,
                             const char* key, int32_t, const char* msg) {
    self(h).preset_load_errors.push_back({kind, text(location), text(key), text(msg)});
  };
  preset_load_.loaded = [](const clap::Host* h, uint32_t kind, const char* location,
                           const char* key) {
    self(h).presets_loaded.push_back({kind, text(location), text(key), ""});
  };
  // The id is ignored and the call succeeds even when nothing was registered, so tests compare the
  // two counters.
  timer_support_.unregister_timer = [](const clap::Host* h, clap::Id) {
    ++self(h).timers_unregistered;
    return true;
  };
  posix_fd_support_.register_fd = [](const clap::Host* h, int fd, clap::PosixFdFlags flags) {
    FakeHost& s = self(h);
    ++s.fds_registered;
    // emplace keeps an existing entry: registering descriptor 5 twice counts two registrations,
    // but the second returns false and the first flags stay.
    return s.watched_fds.emplace(fd, flags).second;
  };
  posix_fd_support_.modify_fd = [](const clap::Host* h, int fd, clap::PosixFdFlags flags) {
    const auto it = self(h).watched_fds.find(fd);
    if (it == self(h).watched_fds.end()) return false;
    it->second = flags;
    return true;
  };
  posix_fd_support_.unregister_fd = [](const clap::Host* h, int fd) {
    FakeHost& s = self(h);
    ++s.fds_unregistered;
    return s.watched_fds.erase(fd) == 1;
  };
  gui_.resize_hints_changed = [](const clap::Host*) {};
  gui_.request_resize = [](const clap::Host* h, uint32_t width, uint32_t height) {
    FakeHost& s = self(h);
    // Recorded before the answer, so refused requests are listed as well.
    s.resize_requests.emplace_back(width, height);
    if (!s.accept_resize) return false;
    // Runs inside the plug-in's own request, before it learns that the size was accepted.
    if (s.on_resize) s.on_resize(width, height);
    return true;
  };
  gui_.request_show = [](const clap::Host*) { return false; };
  gui_.request_hide = [](const clap::Host*) { return false; };
  gui_.closed = [](const clap::Host*, bool) {};
  params_.rescan = [](const clap::Host* h, uint32_t flags) { self(h).rescans.push_back(flags); };
  params_.clear = [](const clap::Host*, clap::Id, uint32_t) {};
  params_.request_flush = [](const clap::Host* h) { ++self(h).flush_requests; };
  state_.mark_dirty = [](const clap::Host* h) {
    FakeHost& s = self(h);
    ++s.dirty_marks;
    // The || keeps the named audio thread from reading role, as in the thread check.
    // ThreadRole::Other counts as off the main thread too.
    if (std::this_thread::get_id() == s.audio_thread.load() || s.role != ThreadRole::Main) {
      ++s.dirty_marks_off_main;
    }
  };
}

}  // namespace zumbak::testing
