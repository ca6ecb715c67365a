#include "editor_e2e/vst3_gui_host.h"

#include <algorithm>

namespace zumbak::testing {

using namespace vst3;

namespace {

constexpr uint32_t kBlockFrames = 256;

}  // namespace

Vst3GuiHost::Vst3GuiHost(Vst3Module& module, Vst3GuiHostOptions options)
    : options_(options), plugin_(module) {
  if (!plugin_.bring_up(48000.0)) return;
  plugin_.controller->setComponentHandler(this);
  running_ = true;
}

Vst3GuiHost::~Vst3GuiHost() {
  if (view_ != nullptr) close_editor();
  if (plugin_.controller != nullptr) plugin_.controller->setComponentHandler(nullptr);
}

tresult Vst3GuiHost::queryInterface(const TUID interface_id, void** obj) {
  if (IPlugFrame::iid.matches(interface_id) || FUnknown::iid.matches(interface_id)) {
    *obj = static_cast<IPlugFrame*>(this);
  } else if (IRunLoop::iid.matches(interface_id)) {
    *obj = static_cast<IRunLoop*>(this);
  } else if (IComponentHandler::iid.matches(interface_id)) {
    *obj = static_cast<IComponentHandler*>(this);
  } else {
    *obj = nullptr;
    return kNoInterface;
  }
  return kResultOk;
}

bool Vst3GuiHost::open_editor() {
  view_ = plugin_.controller->createView(kEditorViewType);
  if (view_ == nullptr) return false;
  if (view_->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) return false;
  view_->setFrame(this);
  ViewRect size{};
  if (view_->getSize(&size) != kResultOk) return false;
  parent_ = std::make_unique<XParent>(size.right - size.left, size.bottom - size.top);
  void* window = reinterpret_cast<void*>(static_cast<uintptr_t>(parent_->window()));
  return view_->attached(window, kPlatformTypeX11EmbedWindowID) == kResultOk;
}

void Vst3GuiHost::close_editor() {
  view_->removed();
  view_->setFrame(nullptr);
  view_->release();
  view_ = nullptr;
  parent_.reset();
}

void Vst3GuiHost::drop_editor() {
  view_->release();
  view_ = nullptr;
  parent_.reset();
}

void Vst3GuiHost::tick() {
  for (ITimerHandler* timer : std::vector(timers_)) timer->onTimer();
  if (parent_) parent_->drain_events();
  StereoBlock block(kBlockFrames);
  plugin_.process(block);
}

bool Vst3GuiHost::load_state(const std::string& document) {
  return plugin_.load(document) == kResultOk;
}

std::pair<uint32_t, uint32_t> Vst3GuiHost::editor_size() const {
  ViewRect size{};
  if (view_ == nullptr || view_->getSize(&size) != kResultOk) return {0, 0};
  return {static_cast<uint32_t>(size.right - size.left),
          static_cast<uint32_t>(size.bottom - size.top)};
}

tresult Vst3GuiHost::resizeView(IPlugView* view, ViewRect* new_size) {
  const auto width = static_cast<uint32_t>(new_size->right - new_size->left);
  const auto height = static_cast<uint32_t>(new_size->bottom - new_size->top);
  resize_requests.emplace_back(width, height);
  if (!options_.accept_resize) return kResultFalse;
  if (parent_) parent_->resize(width, height);
  view->onSize(new_size);
  return kResultTrue;
}

tresult Vst3GuiHost::registerEventHandler(IEventHandler*, FileDescriptor) {
  return kNotImplemented;
}

tresult Vst3GuiHost::unregisterEventHandler(IEventHandler*) {
  return kNotImplemented;
}

tresult Vst3GuiHost::registerTimer(ITimerHandler* handler, TimerInterval) {
  ++timers_registered;
  timers_.push_back(handler);
  return kResultOk;
}

tresult Vst3GuiHost::unregisterTimer(ITimerHandler* handler) {
  ++timers_unregistered;
  std::erase(timers_, handler);
  return kResultOk;
}

tresult Vst3GuiHost::beginEdit(ParamID id) {
  edits.push_back({'b', id});
  return kResultOk;
}

tresult Vst3GuiHost::performEdit(ParamID id, ParamValue) {
  edits.push_back({'p', id});
  return kResultOk;
}

tresult Vst3GuiHost::endEdit(ParamID id) {
  edits.push_back({'e', id});
  return kResultOk;
}

}  // namespace zumbak::testing
