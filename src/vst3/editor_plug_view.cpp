#include "vst3/editor_plug_view.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "editor/editor_size.h"
#include "vst3/view_context.h"
#include "vst3/view_timer.h"

namespace zumbak::vst3 {

namespace {

int32_t coordinate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

// A host rectangle from the origin; sizes beyond what 32 bits hold (a
// restored width may be anything) are reported as the largest one.
ViewRect rect_of(ViewBounds bounds) {
  return {0, 0, coordinate(bounds.width), coordinate(bounds.height)};
}

int64_t width_of(const ViewRect& r) {
  return int64_t{r.right} - r.left;
}

int64_t height_of(const ViewRect& r) {
  return int64_t{r.bottom} - r.top;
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

tresult EditorPlugView::isPlatformTypeSupported(FIDString type) {
  return type != nullptr && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0 ? kResultTrue
                                                                                  : kResultFalse;
}

tresult EditorPlugView::attached(void* parent, FIDString type) {
  if (parent == nullptr) return kInvalidArgument;
  if (isPlatformTypeSupported(type) != kResultTrue || handle_) return kResultFalse;
  // For this platform type the pointer carries the X11 window id itself.
  const ParentWindow window{ParentWindow::Kind::X11, reinterpret_cast<uintptr_t>(parent)};
  try {
    context_ = std::make_shared<ViewContext>(*this);
    handle_.emplace(editor_.open_editor(window, context_, log_, make_view_));
  } catch (...) {
    // Out of memory: nothing may reach the host.
    close();
    return kOutOfMemory;
  }
  // After a failure the host shows an empty area of the reported size, and
  // there is nothing to pump.
  if (handle_->has_view()) start_timer();
  return kResultOk;
}

tresult EditorPlugView::removed() {
  if (!handle_) return kResultFalse;
  close();
  return kResultOk;
}

void EditorPlugView::close() {
  stop_timer();
  if (context_) context_->detach();
  handle_.reset();
  context_.reset();
}

void EditorPlugView::start_timer() {
  if (frame_ == nullptr) return;
  void* loop = nullptr;
  if (frame_->queryInterface(IRunLoop::iid.data(), &loop) != kResultOk || loop == nullptr) return;
  run_loop_ = static_cast<IRunLoop*>(loop);
  timer_ = new (std::nothrow) ViewTimer(*this);
  if (timer_ == nullptr) return stop_timer();
  if (run_loop_->registerTimer(timer_, kPumpMilliseconds) != kResultOk) stop_timer();
}

void EditorPlugView::stop_timer() {
  if (timer_ != nullptr) {
    if (run_loop_ != nullptr) run_loop_->unregisterTimer(timer_);
    timer_->detach();
    timer_->release();
    timer_ = nullptr;
  }
  if (run_loop_ != nullptr) {
    run_loop_->release();
    run_loop_ = nullptr;
  }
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
  ViewRect rect = rect_of({width, height});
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
  *size = rect_of(editor_.editor_size());
  return kResultOk;
}

// The host has given the window a new size: the view fills it, and a width
// the host chose (not the one reported) becomes the editor width, within
// what the panel allows, so that getSize agrees and the project keeps it.
tresult EditorPlugView::onSize(ViewRect* new_size) {
  if (new_size == nullptr) return kInvalidArgument;
  const int64_t width = width_of(*new_size);
  const int64_t height = height_of(*new_size);
  if (width <= 0 || height <= 0) return kResultOk;
  std::atomic<uint32_t>& editor_width = params_->editor_width();
  if (width != editor_width.load(std::memory_order_relaxed)) {
    const int64_t kept = std::clamp<int64_t>(width, kMinEditorWidth, kMaxEditorWidth);
    editor_width.store(static_cast<uint32_t>(kept), std::memory_order_relaxed);
  }
  if (handle_) {
    handle_->resize_view({static_cast<uint32_t>(width), static_cast<uint32_t>(height)});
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

// The panel keeps its proportions: the width within what the panel allows,
// the height nine sixteenths of it.
tresult EditorPlugView::checkSizeConstraint(ViewRect* rect) {
  if (rect == nullptr) return kInvalidArgument;
  const auto width =
      static_cast<uint32_t>(std::clamp<int64_t>(width_of(*rect), kMinEditorWidth, kMaxEditorWidth));
  rect->right = coordinate(int64_t{rect->left} + width);
  rect->bottom = coordinate(int64_t{rect->top} + editor_height(width));
  return kResultTrue;
}

}  // namespace zumbak::vst3
