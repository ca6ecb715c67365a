#include "vst3/editor/editor_plug_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "editor/editor_size.h"
#include "vst3/editor/view_pump.h"

namespace zumbak::vst3 {

namespace {

int32_t coordinate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// A host rectangle from the origin; sizes beyond what 32 bits hold (pixels
// at an absurd scale) are reported as the largest one.
ViewRect rect_of(ViewBounds bounds) {
  return {0, 0, coordinate(bounds.width), coordinate(bounds.height)};
}

// A side of a host rectangle; none when it is empty or reversed.
uint32_t length_of(int32_t from, int32_t to) {
  return static_cast<uint32_t>(std::max<int64_t>(int64_t{to} - from, 0));
}

}  // namespace

EditorPlugView::EditorPlugView(FUnknown& owner, EditorContext& gestures,
                               std::shared_ptr<ParameterSet> params,
                               std::shared_ptr<std::atomic<int32_t>> playing_step,
                               WebViewFactory make_view, LogSink& log)
    : owner_(owner),
      gestures_(gestures),
      params_(params),
      editor_(std::move(params), std::move(playing_step)),
      make_view_(std::move(make_view)),
      log_(log) {
  owner_.addRef();
}

EditorPlugView::~EditorPlugView() {
  close();
  owner_.release();
}

double EditorPlugView::pixel_scale() const {
  return zumbak::pixel_scale(scale_);
}

ViewRect EditorPlugView::reported_rect() const {
  return rect_of(to_pixels(editor_.editor_size(), pixel_scale()));
}

tresult EditorPlugView::isPlatformTypeSupported(FIDString type) {
  return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue
                                                                                  : kResultFalse;
}

tresult EditorPlugView::attached(void* parent, FIDString type) {
  if (parent == nullptr) return kInvalidArgument;
  if (isPlatformTypeSupported(type) != kResultTrue || handle_) return kResultFalse;
  // Refused before anything is made, so that a host which goes on anyway
  // has nothing to use.
  if (!editor_.can_open(ParentWindow::Kind::X11, log_)) return kResultFalse;
  // Nothing but the frame's run loop would ever drive the view: without
  // one, nothing is started.
  if (!take_run_loop()) {
    log_embed_failure(log_, "the host offers no run loop to drive the web view");
    return kResultFalse;
  }
  // For this platform type the pointer carries the X11 window id itself.
  const ParentWindow window{ParentWindow::Kind::X11, reinterpret_cast<uintptr_t>(parent), scale_};
  try {
    context_ = std::make_shared<ViewContext>(gestures_, *this);
    handle_.emplace(editor_.open_editor(window, context_, log_, make_view_));
  } catch (...) {
    // Out of memory: nothing may reach the host.
    close();
    return kOutOfMemory;
  }
  // After a failure the host shows an empty area of the reported size, and
  // there is nothing to pump.
  if (!handle_->has_view()) {
    stop_pump();
    return kResultOk;
  }
  if (!start_pump()) {
    close();
    log_embed_failure(log_, "the host's run loop takes neither a timer nor a descriptor");
    return kResultFalse;
  }
  return kResultOk;
}

tresult EditorPlugView::removed() {
  if (!handle_) return kResultFalse;
  close();
  return kResultOk;
}

void EditorPlugView::close() {
  // After this no pump runs or is running, on any thread.
  stop_pump();
  if (context_) context_->detach();
  handle_.reset();
  context_.reset();
}

bool EditorPlugView::take_run_loop() {
  if (frame_ == nullptr) return false;
  void* loop = nullptr;
  if (frame_->queryInterface(IRunLoop::iid.data(), &loop) != kResultOk || loop == nullptr) {
    return false;
  }
  run_loop_ = static_cast<IRunLoop*>(loop);
  return true;
}

bool EditorPlugView::start_pump() {
  pump_ = new (std::nothrow) ViewPump();
  if (pump_ == nullptr) return false;
  // A host may call the handler at once, on another thread, and may hold
  // its own lock around it: it is registered with no lock of ours held, and
  // reaches the view only once everything is registered. The view's
  // descriptor stays the same while it is open; where the run loop
  // watches it, the timer can tick more slowly.
  view_fd_ = handle_->pump_fd();
  fd_watched_ = view_fd_ >= 0 && run_loop_->registerEventHandler(pump_, view_fd_) == kResultOk;
  const TimerInterval period = fd_watched_ ? kWatchedPumpMilliseconds : kPumpMilliseconds;
  timer_registered_ = run_loop_->registerTimer(pump_, period) == kResultOk;
  if (!timer_registered_ && !fd_watched_) return false;
  pump_->attach(*this);
  return true;
}

void EditorPlugView::stop_pump() {
  if (pump_ != nullptr) {
    // First wait for a pump in progress (which may look at the descriptor),
    // then have the run loop let go of the descriptor before the view
    // closes it.
    pump_->detach();
    if (fd_watched_) run_loop_->unregisterEventHandler(pump_);
    if (timer_registered_) run_loop_->unregisterTimer(pump_);
    pump_->release();
    pump_ = nullptr;
  }
  timer_registered_ = false;
  fd_watched_ = false;
  view_fd_ = -1;
  if (run_loop_ != nullptr) {
    run_loop_->release();
    run_loop_ = nullptr;
  }
}

std::unique_lock<std::recursive_mutex> EditorPlugView::hold_pump() {
  return pump_ != nullptr ? pump_->hold() : std::unique_lock<std::recursive_mutex>();
}

void EditorPlugView::pump() {
  if (!handle_) return;
  // A host callback inside the pump may release the view; it lives until
  // the pump returns.
  addRef();
  handle_->pump();
  release();
}

bool EditorPlugView::request_host_resize(uint32_t width, uint32_t height) {
  if (frame_ == nullptr) return false;
  ViewRect rect = rect_of(to_pixels({width, height}, pixel_scale()));
  return frame_->resizeView(this, &rect) == kResultTrue;
}

// The web view handles its own input from the window system.
tresult EditorPlugView::onWheel(float) {
  return kResultFalse;
}

tresult EditorPlugView::onKeyDown(char16, int16_t, int16_t) {
  return kResultFalse;
}

tresult EditorPlugView::onKeyUp(char16, int16_t, int16_t) {
  return kResultFalse;
}

tresult EditorPlugView::onFocus(TBool) {
  return kResultOk;
}

tresult EditorPlugView::getSize(ViewRect* size) {
  if (size == nullptr) return kInvalidArgument;
  *size = reported_rect();
  return kResultOk;
}

// The host has given the window a new size: the view fills it (a window of
// another shape shows the whole panel inside it), and a size the host chose
// (not the one reported) becomes the editor width it negotiates, so that
// getSize agrees with checkSizeConstraint and the project keeps it. A host
// that gives the size reported leaves a restored width as it was.
tresult EditorPlugView::onSize(ViewRect* new_size) {
  if (new_size == nullptr) return kInvalidArgument;
  const ViewBounds pixels{length_of(new_size->left, new_size->right),
                          length_of(new_size->top, new_size->bottom)};
  if (pixels.width == 0 || pixels.height == 0) return kResultOk;
  const double scale = pixel_scale();
  const ViewRect reported = reported_rect();
  if (int64_t{pixels.width} != reported.right || int64_t{pixels.height} != reported.bottom) {
    params_->editor_width().store(
        negotiated_editor_width(pixels.width, pixels.height, editor_.editor_size().width, scale),
        std::memory_order_relaxed);
  }
  if (handle_) {
    const auto hold = hold_pump();
    handle_->resize_view(to_points(pixels, scale));
  }
  return kResultOk;
}

tresult EditorPlugView::setFrame(IPlugFrame* frame) {
  frame_ = frame;
  return kResultTrue;
}

tresult EditorPlugView::canResize() {
  return kResultTrue;
}

// The panel keeps its proportions: the size negotiated as every format
// does (editor_size.h), in the host's pixels.
tresult EditorPlugView::checkSizeConstraint(ViewRect* rect) {
  if (rect == nullptr) return kInvalidArgument;
  const ViewBounds pixels =
      negotiated_size(length_of(rect->left, rect->right), length_of(rect->top, rect->bottom),
                      editor_.editor_size().width, pixel_scale());
  rect->right = coordinate(int64_t{rect->left} + pixels.width);
  rect->bottom = coordinate(int64_t{rect->top} + pixels.height);
  return kResultTrue;
}

// A new scale changes the window's pixels: an open view asks the host for
// them (the host answers with onSize).
tresult EditorPlugView::setContentScaleFactor(ScaleFactor factor) {
  if (!std::isfinite(factor) || factor <= 0) return kResultFalse;
  const ViewRect before = reported_rect();
  scale_ = factor;
  if (handle_) {
    {
      const auto hold = hold_pump();
      handle_->set_scale(scale_);
    }
    const ViewRect after = reported_rect();
    if (after.right != before.right || after.bottom != before.bottom) {
      const ViewBounds points = editor_.editor_size();
      request_host_resize(points.width, points.height);
    }
  }
  return kResultTrue;
}

}  // namespace zumbak::vst3
