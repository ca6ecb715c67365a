/*
 * Drives one plug-in instance through its CLAP extensions as a host would, so that its editor and
 * audio can be exercised together. The constructor settles what the host offers, brings the
 * plug-in up at 48 kHz and fetches the extensions that the other calls go through. Both ways of
 * opening the editor share one sequence and differ only in where the parent window comes from.
 * Parameter events written during a block gather in out_events until the caller clears them.
 */
#include "editor_e2e/gui_host.h"

#include "support/clap/event_list.h"
#include "support/clap/memory_streams.h"
#include "support/stereo_block.h"

namespace zumbak::testing {

namespace {

// At the 48000 Hz given to bring_up, a block is 256 / 48000 s, about 5.3 ms of audio.
constexpr uint32_t kBlockFrames = 256;

}  // namespace

GuiHost::GuiHost(const ClapModule& module, GuiHostOptions options) : plugin_(module, host_) {
  host_.offer_log = options.offer_log;
  host_.offer_params = options.offer_params;
  host_.accept_resize = options.accept_resize;
  host_.offer_thread_check = false;
  host_.offer_posix_fd_support = options.offer_posix_fd_support;
  host_.offer_preset_load = false;
  // parent_ is set only by open_editor(), so a resize request leaves a window passed to
  // open_editor_in() untouched here.
  host_.on_resize = [this](uint32_t width, uint32_t height) {
    if (parent_) parent_->resize(width, height);
  };
  out_.ctx = this;
  // A captureless lambda fits the C function pointer, so the object comes back through ctx. Events
  // of other types are accepted but not kept.
  out_.try_push = [](const clap::OutputEvents* list, const clap::EventHeader* e) {
    auto* s = static_cast<GuiHost*>(list->ctx);
    if (e->type == clap::kEventParamValue) {
      const auto* v = reinterpret_cast<const clap::EventParamValue*>(e);
      s->out_events.push_back({e->type, v->param_id, v->value});
    } else if (e->type == clap::kEventParamGestureBegin || e->type == clap::kEventParamGestureEnd) {
      const auto* g = reinterpret_cast<const clap::EventParamGesture*>(e);
      s->out_events.push_back({e->type, g->param_id, 0.0});
    }
    return true;
  };

  // On this return running_ stays false and the extension pointers stay null.
  if (plugin_.plugin() == nullptr || !plugin_.bring_up(48000.0)) return;
  running_ = true;
  gui_ = static_cast<const clap::PluginGui*>(plugin_.extension(clap::kExtGui));
  timer_ = static_cast<const clap::PluginTimerSupport*>(plugin_.extension(clap::kExtTimerSupport));
  fd_support_ =
      static_cast<const clap::PluginPosixFdSupport*>(plugin_.extension(clap::kExtPosixFdSupport));
}

void GuiHost::on_fd(int fd) {
  const auto watched = host_.watched_fds.find(fd);
  if (fd_support_ != nullptr && watched != host_.watched_fds.end()) {
    // Passes the flags the descriptor was registered with, not the condition that woke the caller.
    fd_support_->on_fd(plugin(), fd, watched->second);
  }
}

bool GuiHost::open_editor() {
  return open_editor_into([this](uint32_t width, uint32_t height) {
    parent_ = std::make_unique<XParent>(width, height);
    return parent_->window();
  });
}

bool GuiHost::open_editor_in(unsigned long window) {
  return open_editor_into([window](uint32_t, uint32_t) { return window; });
}

bool GuiHost::open_editor_into(const std::function<unsigned long(uint32_t, uint32_t)>& window_of) {
  const clap::Plugin* p = plugin();
  if (gui_ == nullptr || !gui_->create(p, clap::kWindowApiX11, false)) return false;
  gui_->set_scale(p, 1.0);
  uint32_t width = 0;
  uint32_t height = 0;
  if (!gui_->get_size(p, &width, &height)) return false;
  clap::Window window{};
  window.api = clap::kWindowApiX11;
  // Called only after create and get_size, because open_editor() makes its window at the reported
  // size.
  window.x11 = window_of(width, height);
  if (!gui_->set_parent(p, &window)) return false;
  gui_->get_size(p, &width, &height);
  return gui_->show(p);
}

void GuiHost::close_editor() {
  gui_->hide(plugin());
  gui_->destroy(plugin());
  parent_.reset();
}

void GuiHost::tick() {
  pump_editor();
  process_block();
}

void GuiHost::pump_editor() {
  if (timer_ != nullptr) timer_->on_timer(plugin(), FakeHost::kTimerId);
  if (parent_) parent_->drain_events();
}

void GuiHost::process_block() {
  StereoBlock block(kBlockFrames);
  const EventList none;
  plugin_.process(block, none.input(), nullptr, &out_);
}

std::string GuiHost::saved_state() const {
  const std::vector<unsigned char> bytes = plugin_.save();
  // The first 8 bytes hold the length, so 8 bytes or fewer give an empty string.
  if (bytes.size() < 8) return {};
  return std::string(bytes.begin() + 8, bytes.end());
}

bool GuiHost::load_state(const std::string& document) const {
  return plugin_.load(framed(document));
}

std::pair<uint32_t, uint32_t> GuiHost::editor_size() const {
  uint32_t width = 0;
  uint32_t height = 0;
  // Without a gui extension the size stays 0 x 0.
  if (gui_ != nullptr) gui_->get_size(plugin(), &width, &height);
  return {width, height};
}

}  // namespace zumbak::testing
