/*
 * Plays a host for one plug-in instance: the constructor brings the plug-in up, open_editor()
 * embeds a view in a fresh X11 window, and repeated tick() calls drive timers, window events and
 * audio on the caller's thread. view_ and parent_ span one opening; closing clears both, so the
 * editor can open again.
 */
#include "editor_e2e/vst3_gui_host.h"

#include "support/stereo_block.h"

namespace zumbak::testing {

using namespace vst3;

namespace {

constexpr uint32_t kBlockFrames = 256;

}  // namespace

Vst3GuiHost::Vst3GuiHost(Vst3Module& module, Vst3GuiHostOptions options) : plugin_(module) {
  frame_.accept = options.accept_resize;
  frame_.run_loop.watches_fds = false;
  // A resize can arrive with no window open, hence the check on parent_.
  frame_.on_resize = [this](uint32_t width, uint32_t height) {
    if (parent_) parent_->resize(width, height);
  };
  if (!plugin_.bring_up(48000.0)) return;
  plugin_.controller->setComponentHandler(&handler_);
  running_ = true;
}

Vst3GuiHost::~Vst3GuiHost() {
  // Both ways of closing null view_, so an editor already closed is not released twice here.
  if (view_ != nullptr) close_editor();
  if (plugin_.controller != nullptr) plugin_.controller->setComponentHandler(nullptr);
}

bool Vst3GuiHost::open_editor() {
  view_ = plugin_.controller->createView(kEditorViewType);
  if (view_ == nullptr) return false;
  if (view_->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) return false;
  view_->setFrame(&frame_);
  ViewRect size{};
  if (view_->getSize(&size) != kResultOk) return false;
  // The window takes the view's own size, so it can only be made after getSize(); a rectangle from
  // 0,0 to 960,540 gives 960 x 540.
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

std::chrono::nanoseconds Vst3GuiHost::drop_editor() {
  const auto start = std::chrono::steady_clock::now();
  view_->release();
  // The clock stops before the parent window is destroyed, so only the release is measured.
  const auto took = std::chrono::steady_clock::now() - start;
  view_ = nullptr;
  parent_.reset();
  return took;
}

void Vst3GuiHost::tick() {
  frame_.run_loop.tick();
  if (parent_) parent_->drain_events();
  StereoBlock block(kBlockFrames);
  plugin_.process(block);
}

bool Vst3GuiHost::load_state(const std::string& document) {
  return plugin_.load(document) == kResultOk;
}

std::pair<uint32_t, uint32_t> Vst3GuiHost::editor_size() const {
  ViewRect size{};
  // Without a view the size reads 0 x 0, so a wait for a larger width simply goes on.
  if (view_ == nullptr || view_->getSize(&size) != kResultOk) return {0, 0};
  return {static_cast<uint32_t>(size.right - size.left),
          static_cast<uint32_t>(size.bottom - size.top)};
}

std::vector<std::pair<uint32_t, uint32_t>> Vst3GuiHost::resize_requests() const {
  std::vector<std::pair<uint32_t, uint32_t>> sizes;
  for (const ViewRect& r : frame_.requests) {
    sizes.emplace_back(static_cast<uint32_t>(r.right - r.left),
                       static_cast<uint32_t>(r.bottom - r.top));
  }
  return sizes;
}

}  // namespace zumbak::testing
