#include "clap/editor/clap_editor.h"

#include <cmath>
#include <string>

#include "clap/abi/ext/posix_fd_support.h"
#include "clap/instance.h"
#include "editor/editor_size.h"

namespace zumbak {

namespace {

// About 60 ticks a second: each lets the view answer the panel's polls and
// messages even where the host watches no descriptor. A host that offers to
// watch descriptors hears of the page's texts through the view's, and its
// timer only has to publish the state: 30 times a second is enough.
constexpr uint32_t kPumpPeriodMs = 16;
constexpr uint32_t kWatchedPumpPeriodMs = 33;

bool same_size(ViewBounds a, ViewBounds b) {
  return a.width == b.width && a.height == b.height;
}

}  // namespace

ClapEditor::ClapEditor(ClapInstance& instance)
    : instance_(instance),
      panel_(instance.core().params(), instance.core().playing_step()),
      context_(std::make_shared<ClapEditorContext>(instance)),
      log_(instance) {
  if (const clap::HostTimerSupport* timers = instance_.host().timer_support()) {
    const uint32_t period =
        instance_.host().posix_fd_support() != nullptr ? kWatchedPumpPeriodMs : kPumpPeriodMs;
    clap::Id id = clap::kInvalidId;
    if (timers->register_timer(instance_.host().host(), period, &id)) timer_ = id;
  }
}

ClapEditor::~ClapEditor() {
  close();
  if (timer_ != clap::kInvalidId) {
    instance_.host().timer_support()->unregister_timer(instance_.host().host(), timer_);
  }
}

bool ClapEditor::can_open(ClapInstance& instance) {
  ClapLog log(instance);
  const PanelEditor panel(instance.core().params(), instance.core().playing_step());
  return panel.can_open(ParentWindow::Kind::X11, log);
}

bool ClapEditor::set_scale(double scale) {
  // NaN needs the finiteness test, since comparing it with 0 is false and would let it through.
  if (!std::isfinite(scale) || scale <= 0) return false;
  scale_ = scale;
  context_->set_scale(scale);
  if (handle_) handle_->set_scale(scale);
  return true;
}

void ClapEditor::set_parent(unsigned long x11_window) {
  close();
  const ParentWindow parent{ParentWindow::Kind::X11, static_cast<uintptr_t>(x11_window), scale_};
  if (timer_ == clap::kInvalidId) {
    // Nothing would ever drive the view: take the failure path instead.
    handle_.emplace(panel_.open_editor(parent, context_, log_, [](ParentWindow, WebViewSettings) {
      return WebViewResult(std::string("the host offers no timer to drive the web view"));
    }));
    return;
  }
  handle_.emplace(panel_.open_editor(parent, context_, log_));
  watch_fd();
}

void ClapEditor::close() {
  // The host stops watching the descriptor before the view closes it.
  unwatch_fd();
  handle_.reset();
}

ViewBounds ClapEditor::size() const {
  return to_pixels(panel_.editor_size(), pixel_scale(scale_));
}

// The width the size negotiates becomes the editor's (unless the host gives
// the size reported, which leaves a restored width as it was); the view
// fills the window whatever its shape, and the panel shows whole inside it.
void ClapEditor::set_size(uint32_t width, uint32_t height) {
  const double scale = pixel_scale(scale_);
  if (!same_size({width, height}, size())) {
    const uint32_t current = panel_.editor_size().width;
    instance_.params().editor_width().store(negotiated_editor_width(width, height, current, scale),
                                            std::memory_order_relaxed);
  }
  if (handle_) handle_->resize_view(to_points({width, height}, scale));
}

ViewBounds ClapEditor::adjust_size(uint32_t width, uint32_t height) const {
  return negotiated_size(width, height, panel_.editor_size().width, pixel_scale(scale_));
}

void ClapEditor::set_visible(bool visible) {
  if (handle_) handle_->set_visible(visible);
}

// Both callbacks look at the descriptor before they pump, not after: a host
// callback inside the pump may destroy this editor.
void ClapEditor::on_timer(clap::Id timer) {
  if (timer != timer_ || !handle_) return;
  watch_fd();
  handle_->pump();
}

void ClapEditor::on_fd(int fd) {
  watch_fd();
  // A watched descriptor implies an open handle: without one, watch_fd has just cleared the flag.
  // If the view moved from descriptor 12 to 15, a late call for 12 is dropped here.
  if (fd_watched_ && fd == view_fd_) handle_->pump();
}

void ClapEditor::watch_fd() {
  const int fd = handle_ ? handle_->pump_fd() : -1;
  if (fd == view_fd_) return;
  unwatch_fd();
  // Recorded even if registration fails, so the same descriptor is not offered again on every
  // tick; the timer still pumps the view.
  view_fd_ = fd;
  const clap::HostPosixFdSupport* fds = instance_.host().posix_fd_support();
  if (fd >= 0 && fds != nullptr) {
    fd_watched_ = fds->register_fd(instance_.host().host(), fd, clap::kPosixFdRead);
  }
}

void ClapEditor::unwatch_fd() {
  if (fd_watched_) {
    instance_.host().posix_fd_support()->unregister_fd(instance_.host().host(), view_fd_);
  }
  fd_watched_ = false;
  view_fd_ = -1;
}

}  // namespace zumbak
