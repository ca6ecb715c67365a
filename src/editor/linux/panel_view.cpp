#include "editor/linux/panel_view.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <chrono>
#include <utility>

namespace zumbak::linux_view {

namespace pp = panel_protocol;

PanelView::PanelView(PanelHost& host, std::shared_ptr<ViewLink> link, WebViewSettings settings)
    : host_(host),
      link_(std::move(link)),
      settings_(std::move(settings)),
      state_update_(std::move(settings_.state_update)),
      descriptor_(link_->epoll) {}

PanelView::~PanelView() {
  host_.close(*link_);
  // The format stopped watching the descriptor before it released the view.
  if (descriptor_ >= 0) ::close(descriptor_);
  ::close(link_->wake);
}

void PanelView::resize(ViewBounds bounds) {
  std::string frame;
  pp::put_resize(frame, link_->id, bounds.width, bounds.height);
  host_.send(*link_, frame);
}

void PanelView::set_scale(double scale) {
  std::string frame;
  pp::put_scale(frame, link_->id, scale);
  host_.send(*link_, frame);
}

void PanelView::set_visible(bool visible) {
  std::string frame;
  pp::put_visible(frame, link_->id, visible);
  host_.send(*link_, frame);
}

// The descriptor is still the view's own if it still watches the view's
// wake counter: a number the host closed, or closed and used again, does
// not.
bool PanelView::descriptor_is_ours() const {
  epoll_event event{};
  event.events = EPOLLIN;
  return epoll_ctl(descriptor_, EPOLL_CTL_MOD, link_->wake, &event) == 0;
}

void PanelView::pump() {
  if (failed_) return host_.tend();
  if (descriptor_ >= 0 && !descriptor_is_ours()) descriptor_ = -1;
  std::deque<QueuedFrame> frames;
  std::optional<std::string> failure;
  host_.exchange(*link_, outgoing_, frames, failure);
  const auto until = std::chrono::steady_clock::now() + host_.timing().pump_budget;
  while (!frames.empty() && !failed_) {
    handle(frames.front());
    frames.pop_front();
    if (std::chrono::steady_clock::now() >= until) break;
  }
  host_.give_back(*link_, frames);
  if (!outgoing_.empty()) {
    std::deque<QueuedFrame> none;
    std::optional<std::string> unused;
    // Answers go out now; what arrived meanwhile stays for the next pump.
    host_.exchange(*link_, outgoing_, none, unused);
    host_.give_back(*link_, none);
    if (unused) {
      failure = std::move(unused);
    }
  }
  if (failure) {
    failed_ = true;
    if (settings_.failure_handler) settings_.failure_handler(*failure);
    return;
  }
  publish_state();
}

void PanelView::publish_state() {
  InstanceLink& instance = *link_->instance;
  if (!state_update_ || !instance.block || instance.publisher != link_->id) return;
  try {
    if (const std::optional<PublishedState> state = state_update_()) {
      // Numbers go on from the instance's earlier openings, so a page kept
      // from one of them never takes a new document for one it has shown.
      instance.last_change = instance.change_base + state->change;
      instance.block->publish(state->document, instance.last_change, instance.heard);
      instance.heard_published = instance.heard;
    } else if (instance.heard != instance.heard_published) {
      instance.block->publish_heard(instance.heard);
      instance.heard_published = instance.heard;
    }
  } catch (...) {
    // Out of memory for the document: the page keeps the last one for now.
  }
}

void PanelView::handle(const QueuedFrame& queued) {
  const std::optional<pp::Decoded> decoded = pp::decode(pp::Frame{queued.kind, queued.body});
  if (!decoded) return;  // malformed: dropped alone
  if (const auto* request = std::get_if<pp::Request>(&*decoded)) {
    answer(*request);
  } else if (const auto* message = std::get_if<pp::Message>(&*decoded)) {
    ++link_->instance->heard;
    try {
      if (settings_.message_handler) settings_.message_handler(message->text);
    } catch (...) {
      // A text that cannot be handled is dropped; nothing unwinds into the host.
    }
  }
  // Anything else is a frame for the other direction: dropped.
}

void PanelView::answer(const pp::Request& request) {
  SchemeResponse response{"text/plain", {}};
  try {
    if (settings_.scheme_handler) response = settings_.scheme_handler(request.path);
  } catch (...) {
    // The page gets an empty document rather than the host an exception.
    response = SchemeResponse{"text/plain", {}};
  }
  pp::put_response(outgoing_, link_->id, request.id, response.content_type, response.body);
}

}  // namespace zumbak::linux_view
