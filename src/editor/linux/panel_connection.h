#pragma once
// The plug-in's end of the socket to its panel program: reads what the
// program sends without ever blocking, answers the page's requests through
// the scheme handler and hands its texts to the message handler, and writes
// through a bounded queue. Whatever arrives is untrusted: frames are bounded
// and checked (panel_protocol.h), and a program that breaks the protocol,
// ends, or stops reading is dropped with one call of the failure handler.
// A dropped connection is inert: its descriptor stays open but never
// becomes readable again, so a host that watches it is not woken for
// nothing.
//
// Threads: one thread at a time (the host's timer or descriptor callback);
// the handlers run inside `pump`.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/linux/panel_protocol.h"
#include "editor/web_view.h"

namespace zumbak::linux_view {

class PanelConnection {
 public:
  // Bytes waiting for a program that does not read; past this it is
  // dropped. A few answers of the largest file fit easily.
  static constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;
  // Bytes taken from the socket per pump, so that a flood cannot hold the
  // host's thread; the rest waits for the next pump.
  static constexpr std::size_t kMaxReadPerPump = 256 * 1024;

  // Takes `socket` (a connected stream socket, made non-blocking here) and
  // sends Hello.
  PanelConnection(int socket, WebViewSettings settings);
  ~PanelConnection();
  PanelConnection(const PanelConnection&) = delete;
  PanelConnection& operator=(const PanelConnection&) = delete;

  void pump();
  void send_resize(ViewBounds bounds);
  void send_scale(double scale);
  void send_visible(bool visible);
  // Asks the program to end, writing what can be written now.
  void send_quit();
  // Sends a StateBlock frame with `descriptor` (still the caller's) attached;
  // false when it cannot go now whole with its descriptor (call it before
  // anything else is queued).
  bool send_state_block(int descriptor);

  bool dropped() const { return dropped_; }
  // How many Message frames (the page's texts) were handled so far.
  uint64_t messages_heard() const { return messages_heard_; }
  int descriptor() const { return socket_; }

 private:
  void read_available();
  void handle(const panel_protocol::Frame& frame);
  void answer(const panel_protocol::Request& request);
  void queue_and_flush();
  void drop(std::string_view reason);

  int socket_;
  WebViewSettings settings_;
  panel_protocol::FrameReader reader_{panel_protocol::kMaxBodyToPlugin};
  std::string queued_;    // frames not yet written
  std::string outgoing_;  // frames being built, moved to the queue
  uint64_t messages_heard_ = 0;
  bool greeted_ = false;  // the program's Hello arrived
  bool dropped_ = false;
};

}  // namespace zumbak::linux_view
