#include "clap/clap_editor.h"

#include <algorithm>
#include <string>

#include "clap/instance.h"
#include "editor/editor_size.h"

namespace zumbak {

namespace {

// About 60 ticks a second: each drains GLib's pending work, which is what
// paints the view and answers the panel's polls.
constexpr uint32_t kPumpPeriodMs = 16;

}  // namespace

ClapEditor::ClapEditor(ClapInstance& instance)
    : instance_(instance),
      panel_(instance.core().params(), instance.core().playing_step()),
      context_(std::make_shared<ClapEditorContext>(instance)),
      log_(instance) {
  if (const clap::HostTimerSupport* timers = instance_.host().timer_support()) {
    clap::Id id = clap::kInvalidId;
    if (timers->register_timer(instance_.host().host(), kPumpPeriodMs, &id)) timer_ = id;
  }
}

ClapEditor::~ClapEditor() {
  handle_.reset();
  if (timer_ != clap::kInvalidId) {
    instance_.host().timer_support()->unregister_timer(instance_.host().host(), timer_);
  }
}

void ClapEditor::set_parent(unsigned long x11_window) {
  handle_.reset();
  const ParentWindow parent{ParentWindow::Kind::X11, static_cast<uintptr_t>(x11_window)};
  if (timer_ == clap::kInvalidId) {
    // Nothing would ever drive the view: take the failure path instead.
    handle_.emplace(panel_.open_editor(parent, context_, log_, [](ParentWindow, WebViewSettings) {
      return WebViewResult(std::string("the host offers no timer to drive the web view"));
    }));
    return;
  }
  handle_.emplace(panel_.open_editor(parent, context_, log_));
}

void ClapEditor::set_size(uint32_t width, uint32_t height) {
  const ViewBounds size = adjust_size(width, height);
  instance_.params().editor_width().store(size.width, std::memory_order_relaxed);
  if (handle_) handle_->resize_view(size);
}

ViewBounds ClapEditor::adjust_size(uint32_t width, uint32_t height) {
  // The widest width whose height, floor(width * 9 / 16), is at most
  // `height`; so an adjusted size adjusts to itself.
  const uint64_t fits_height = ((uint64_t{height} + 1) * 16 + 8) / 9 - 1;
  const uint64_t wanted = std::min<uint64_t>(width, fits_height);
  return editor_bounds(
      static_cast<uint32_t>(std::clamp<uint64_t>(wanted, kMinEditorWidth, kMaxEditorWidth)));
}

void ClapEditor::on_timer(clap::Id timer) {
  if (timer == timer_ && handle_) handle_->pump();
}

}  // namespace zumbak
