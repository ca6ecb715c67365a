/*
 * Carries frames between the panel program and the plug-in over one stream socket. The public send
 * methods each build a whole frame and pass it to the private send(), which writes until it is
 * out. In the other direction read_available() feeds bytes to the FrameReader and queues the
 * descriptors that came with them, for next() and take_descriptor() to hand out. Both directions
 * share gone_: once either fails, neither touches the socket again.
 */
#include "editor/linux/panel_program/plugin_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zumbak::panel_program {

namespace pp = panel_protocol;

namespace {

// The plug-in sends one descriptor per editor; more waiting than this are
// closed as they come.
constexpr std::size_t kMaxWaitingDescriptors = 4;

}  // namespace

PluginSocket::~PluginSocket() {
  // Only descriptors nobody took are closed; the socket itself is left open.
  for (const int fd : descriptors_) close(fd);
}

int PluginSocket::take_descriptor() {
  if (descriptors_.empty()) return -1;
  const int fd = descriptors_.front();
  descriptors_.pop_front();
  return fd;
}

bool PluginSocket::send_hello() {
  std::string frame;
  pp::put_hello(frame);
  return send(frame);
}

bool PluginSocket::send_request(uint32_t view, uint32_t id, std::string_view path) {
  std::string frame;
  pp::put_request(frame, view, id, path);
  return send(frame);
}

bool PluginSocket::send_message(uint32_t view, std::string_view text) {
  std::string frame;
  pp::put_message(frame, view, text);
  return send(frame);
}

bool PluginSocket::send_failed(uint32_t view, std::string_view reason) {
  std::string frame;
  pp::put_failed(frame, view, reason);
  return send(frame);
}

bool PluginSocket::send_leaving() {
  std::string frame;
  pp::put_leaving(frame);
  return send(frame);
}

bool PluginSocket::send(const std::string& frame) {
  std::size_t written = 0;
  // A write may be partial: if 60 of 100 bytes go out, the next pass starts at byte 60.
  // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the
  // process.
  while (!gone_ && written < frame.size()) {
    const ssize_t sent =
        ::send(descriptor_, frame.data() + written, frame.size() - written, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0)
      gone_ = true;
    else
      written += static_cast<std::size_t>(sent);
  }
  return !gone_;
}

void PluginSocket::keep_descriptors(msghdr& message) {
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    // cmsg_len includes the control header, so that is taken off first: 8 bytes left mean two
    // descriptors of 4 bytes.
    const std::size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < count; ++i) {
      int fd = -1;
      // Copied bytewise because the control data need not be aligned for an int.
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
      if (descriptors_.size() < kMaxWaitingDescriptors) {
        descriptors_.push_back(fd);
      } else {
        close(fd);
      }
    }
  }
}

bool PluginSocket::read_available() {
  char chunk[64 * 1024];
  while (!gone_) {
    iovec bytes{chunk, sizeof chunk};
    alignas(cmsghdr) char control[CMSG_SPACE(kMaxWaitingDescriptors * sizeof(int))];
    // Built anew on each pass, since recvmsg overwrites the control length with what it received.
    msghdr message{};
    message.msg_iov = &bytes;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(descriptor_, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    // Done before the bytes are fed, so a descriptor is queued by the time next() can return its
    // frame.
    if (got >= 0) keep_descriptors(message);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got <= 0) {
      gone_ = true;
      break;
    }
    reader_.feed(std::string_view(chunk, static_cast<std::size_t>(got)));
    // A short read ends the loop without another system call; whatever is still in the socket
    // waits for the next call.
    if (static_cast<std::size_t>(got) < sizeof chunk) break;
  }
  // broken() is set by next() and not by feed(), so an overlong frame among these bytes shows in
  // the result of a later call.
  return !gone_ && !reader_.broken();
}

}  // namespace zumbak::panel_program
