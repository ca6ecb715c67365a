#include "editor/linux/panel_program/plugin_socket.h"

#include <sys/socket.h>

#include <cerrno>

namespace zumbak::panel_program {

namespace pp = panel_protocol;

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

bool PluginSocket::read_available() {
  char chunk[64 * 1024];
  while (!gone_) {
    const ssize_t got = recv(descriptor_, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    if (got <= 0) {
      gone_ = true;
      break;
    }
    reader_.feed(std::string_view(chunk, static_cast<std::size_t>(got)));
    if (static_cast<std::size_t>(got) < sizeof chunk) break;
  }
  return !gone_ && !reader_.broken();
}

}  // namespace zumbak::panel_program
