/*
 * Carries framed messages over one socket without waiting on it, so the caller's thread is not
 * held by a slow peer. Outgoing frames are built in one buffer, moved to a queue and written as
 * far as the socket accepts; the remainder goes out with a later send or pump. Incoming bytes pass
 * through the frame reader to a decoder, and nothing but a greeting of the matching version is
 * accepted first. Requests are answered on the same queue, while texts go to the owner's handler.
 * A fatal error on either path ends in one shared drop step, after which pumping and sending do
 * nothing.
 */
#include "editor/linux/panel_connection.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zumbak::linux_view {

namespace pp = panel_protocol;

PanelConnection::PanelConnection(int socket, WebViewSettings settings)
    : socket_(socket), settings_(std::move(settings)) {
  // F_SETFL replaces the whole set of status flags, so the current ones are read first and kept.
  const int flags = fcntl(socket_, F_GETFL);
  if (flags != -1) fcntl(socket_, F_SETFL, flags | O_NONBLOCK);
  pp::put_hello(outgoing_);
  queue_and_flush();
}

PanelConnection::~PanelConnection() {
  // After a drop this number refers to the counter that replaced the socket, so one close is right
  // in both states.
  if (socket_ >= 0) close(socket_);
}

void PanelConnection::pump() {
  if (dropped_) return;
  queue_and_flush();
  read_available();
  if (!dropped_) queue_and_flush();
}

void PanelConnection::send_resize(ViewBounds bounds) {
  if (dropped_) return;
  pp::put_resize(outgoing_, bounds.width, bounds.height);
  queue_and_flush();
}

void PanelConnection::send_scale(double scale) {
  if (dropped_) return;
  pp::put_scale(outgoing_, scale);
  queue_and_flush();
}

void PanelConnection::send_visible(bool visible) {
  if (dropped_) return;
  pp::put_visible(outgoing_, visible);
  queue_and_flush();
}

void PanelConnection::send_quit() {
  if (dropped_) return;
  pp::put_quit(outgoing_);
  queue_and_flush();
}

bool PanelConnection::send_state_block(int descriptor) {
  // Earlier bytes must leave first to keep the frames in order, and the queue holds plain bytes
  // that cannot carry a descriptor. With anything waiting, the call therefore refuses instead of
  // queueing.
  if (dropped_ || !queued_.empty() || !outgoing_.empty()) return false;
  std::string frame;
  pp::put_state_block(frame);
  iovec bytes{frame.data(), frame.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &bytes;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* rights = CMSG_FIRSTHDR(&message);
  rights->cmsg_level = SOL_SOCKET;
  rights->cmsg_type = SCM_RIGHTS;
  rights->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(rights), &descriptor, sizeof(int));
  ssize_t sent = -1;
  do {
    sent = sendmsg(socket_, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // A socket that broke is found by the next pump.
  if (sent <= 0) return false;
  // The descriptor went with the first byte; the rest follows as usual.
  queued_.append(frame, static_cast<std::size_t>(sent));
  // A partial write still counts as success: if 2 of 5 bytes went, the other 3 are queued ahead of
  // any later frame.
  return true;
}

void PanelConnection::read_available() {
  char chunk[16 * 1024];
  // The limit is tested before each read, so 16 full chunks of 16 KiB reach 256 KiB exactly, while
  // shorter reads can overshoot by less than one chunk.
  for (std::size_t taken = 0; taken < kMaxReadPerPump && !dropped_;) {
    const ssize_t got = recv(socket_, chunk, sizeof chunk, MSG_DONTWAIT);
    // A program that ends before reading everything resets the connection.
    if (got == 0 || (got < 0 && errno == ECONNRESET)) return drop("the panel program ended");
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      return drop(std::string("the connection to the panel program broke: ") +
                  std::strerror(errno));
    }
    taken += static_cast<std::size_t>(got);
    reader_.feed(std::string_view(chunk, static_cast<std::size_t>(got)));
    // One read may complete several frames or none. Handling a frame can drop the connection, so
    // that is tested before the next one is taken.
    while (!dropped_) {
      const std::optional<pp::Frame> frame = reader_.next();
      if (!frame) break;
      handle(*frame);
    }
    if (reader_.broken()) return drop("the panel program sent a frame longer than allowed");
  }
}

void PanelConnection::handle(const pp::Frame& frame) {
  const std::optional<pp::Decoded> decoded = pp::decode(frame);
  if (!greeted_) {
    const auto* hello = decoded ? std::get_if<pp::Hello>(&*decoded) : nullptr;
    if (hello == nullptr) return drop("the panel program did not introduce itself");
    if (hello->version != pp::kVersion) {
      return drop("the panel program speaks protocol version " + std::to_string(hello->version) +
                  ", this plug-in version " + std::to_string(pp::kVersion));
    }
    greeted_ = true;
    return;
  }
  if (!decoded) return;  // malformed: dropped alone
  if (const auto* request = std::get_if<pp::Request>(&*decoded)) {
    answer(*request);
  } else if (const auto* message = std::get_if<pp::Message>(&*decoded)) {
    // Counted before the handler runs, so a text whose handler throws, or that has no handler,
    // still counts as heard.
    ++messages_heard_;
    try {
      if (settings_.message_handler) settings_.message_handler(message->text);
    } catch (...) {
      // A text that cannot be handled is dropped; nothing unwinds into the host.
    }
  } else if (const auto* failed = std::get_if<pp::Failed>(&*decoded)) {
    drop(failed->reason.empty() ? std::string_view("the panel program failed") : failed->reason);
  }
  // Anything else is a frame for the other direction: dropped.
}

void PanelConnection::answer(const pp::Request& request) {
  SchemeResponse response{"text/plain", {}};
  try {
    if (settings_.scheme_handler) response = settings_.scheme_handler(request.path);
  } catch (...) {
    // The page gets an empty document rather than the host an exception.
    response = SchemeResponse{"text/plain", {}};
  }
  pp::put_response(outgoing_, request.id, response.content_type, response.body);
  queue_and_flush();
}

// A failed write drops the connection here, so the failure handler can also run inside a send call
// or the constructor.
void PanelConnection::queue_and_flush() {
  if (dropped_) return;
  if (queued_.empty()) {
    queued_.swap(outgoing_);
  } else {
    queued_.append(outgoing_);
    outgoing_.clear();
  }
  std::size_t written = 0;
  while (written < queued_.size()) {
    const ssize_t sent = send(socket_, queued_.data() + written, queued_.size() - written,
                              MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return drop("the panel program ended");
    }
    written += static_cast<std::size_t>(sent);
  }
  queued_.erase(0, written);
  // Measured after writing, so only what the socket refused counts: with 5 MiB queued and 2 MiB
  // accepted, the remaining 3 MiB stays within the 4 MiB limit.
  if (queued_.size() > kMaxQueuedBytes) drop("the panel program stopped reading");
}

void PanelConnection::drop(std::string_view reason) {
  if (dropped_) return;
  // Set before the failure handler is called, so a send or pump made from that handler returns at
  // once and the failure is reported once.
  dropped_ = true;
  queued_.clear();
  outgoing_.clear();
  // The same descriptor number, now a counter nobody writes: never readable.
  const int quiet = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (quiet >= 0) {
    // dup3 closes the socket and puts the counter under its number in one step, so another thread
    // cannot be given that number in between.
    dup3(quiet, socket_, O_CLOEXEC);
    close(quiet);
  } else {
    shutdown(socket_, SHUT_RDWR);
  }
  if (settings_.failure_handler) settings_.failure_handler(reason);
}

}  // namespace zumbak::linux_view
