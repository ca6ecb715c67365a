#include "editor/linux/panel_view.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace zumbak::linux_view {

namespace {

// What the program is told on its command line: the parent window, the
// size in logical points, the scale in thousandths (0: the platform's own),
// the host's process id (it ends when that is no longer its parent), the
// scheme and the start address.
std::vector<std::string> program_arguments(ParentWindow parent, const WebViewSettings& settings) {
  const double thousandths = std::round(parent.scale * 1000.0);
  const bool usable = thousandths > 0.0 && thousandths <= 64'000.0;
  return {std::to_string(parent.handle),
          std::to_string(settings.bounds.width),
          std::to_string(settings.bounds.height),
          std::to_string(usable ? static_cast<long>(thousandths) : 0L),
          std::to_string(getpid()),
          settings.scheme,
          settings.start_address};
}

}  // namespace

WebViewResult PanelView::create(const std::string& program, ParentWindow parent,
                                WebViewSettings settings) {
  int sockets[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
    return std::string("cannot make a socket for the panel program: ") + std::strerror(errno);
  }
  const std::vector<std::string> arguments = program_arguments(parent, settings);
  std::unique_ptr<PanelView> view(new PanelView(sockets[0], std::move(settings)));
  std::string why = view->process_.start(program, arguments, sockets[1]);
  close(sockets[1]);
  if (!why.empty()) return why;
  // Without a block (no memfd here) the page asks for its state instead.
  if (view->state_update_) view->block_ = state_block::Writer::create();
  if (view->block_ && !view->connection_.send_state_block(view->block_->descriptor())) {
    view->block_.reset();
  }
  return std::unique_ptr<WebView>(std::move(view));
}

PanelView::~PanelView() {
  connection_.send_quit();
  process_.end(stopped_ ? std::chrono::milliseconds(0) : kQuitGrace);
}

void PanelView::pump() {
  connection_.pump();
  if (connection_.dropped() && !stopped_) {
    stopped_ = true;
    process_.kill_now();
  }
  if (!stopped_) publish_state();
}

void PanelView::publish_state() {
  if (!block_) return;
  const uint64_t heard = connection_.messages_heard();
  try {
    if (const std::optional<PublishedState> state = state_update_()) {
      block_->publish(state->document, state->change, heard);
      heard_published_ = heard;
    } else if (heard != heard_published_) {
      block_->publish_heard(heard);
      heard_published_ = heard;
    }
  } catch (...) {
    // Out of memory for the document: the page keeps the last one for now.
  }
}

}  // namespace zumbak::linux_view
