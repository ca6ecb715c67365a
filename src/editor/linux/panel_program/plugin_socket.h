#pragma once
// The panel program's end of the socket to the plug-in (descriptor 3): frames
// out with blocking writes (the plug-in never blocks, so it always reads
// again), frames in from GLib's loop when the socket is readable.
//
// Threads: GTK's main thread only.

#include <sys/socket.h>

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "editor/linux/panel_protocol.h"

namespace zumbak::panel_program {

class PluginSocket {
 public:
  explicit PluginSocket(int descriptor) : descriptor_(descriptor) {}
  ~PluginSocket();
  PluginSocket(const PluginSocket&) = delete;
  PluginSocket& operator=(const PluginSocket&) = delete;

  // Each returns false once the plug-in is gone.
  bool send_hello();
  bool send_request(uint32_t view, uint32_t id, std::string_view path);
  bool send_message(uint32_t view, std::string_view text);
  // View kNoView: the whole program failed.
  bool send_failed(uint32_t view, std::string_view reason);
  bool send_leaving();

  // Takes what is waiting; false at the end of the stream, on an error, or
  // once the plug-in sent a frame longer than allowed.
  bool read_available();
  std::optional<panel_protocol::Frame> next() { return reader_.next(); }
  // The oldest descriptor that came with the plug-in's bytes (the caller's
  // to close), or -1. They arrive no later than the frame they go with.
  int take_descriptor();

  int descriptor() const { return descriptor_; }

 private:
  bool send(const std::string& frame);
  void keep_descriptors(msghdr& message);

  int descriptor_;
  panel_protocol::FrameReader reader_{panel_protocol::kMaxBodyToPanel};
  bool gone_ = false;
  std::deque<int> descriptors_;  // received, not yet taken
};

}  // namespace zumbak::panel_program
