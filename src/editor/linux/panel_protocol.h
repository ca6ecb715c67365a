#pragma once
// What the plug-in and its panel program (the process that shows the panel's
// web view, see panel_program/) say to each other over their stream socket.
//
// A frame is a five-byte header, the body's length (32-bit little-endian)
// and the frame's kind (one byte), then the body. Numbers inside a body are
// 32-bit little-endian. Each side sends Hello first and takes nothing from
// the other before the other's Hello with the same version.
//
//   plug-in -> panel program          panel program -> plug-in
//   Hello    version                  Hello    version
//   Response request id, u8 length,   Request  request id, the URL's path
//            content type, body                (no query)
//   Resize   width, height            Message  a text the page posted
//            (logical points)         Failed   why the view stopped working;
//   Scale    device pixels per                 the program ends after it
//            point in thousandths,
//            0 = the platform's own
//   Visible  one byte, 0 or 1
//   Quit     (empty)
//   StateBlock (empty) the state block's
//            descriptor (state_block.h) rides
//            on the frame's bytes as SCM_RIGHTS
//
// Lengths are bounded per direction: a header that announces a longer body
// breaks the stream (there is no way to find the next frame), while a frame
// of unknown kind or with a body its kind cannot hold is dropped alone.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zumbak::panel_protocol {

inline constexpr uint32_t kVersion = 1;
inline constexpr std::size_t kHeaderBytes = 5;
// Paths and posted texts are short; a longer text is not sent at all.
inline constexpr uint32_t kMaxBodyToPlugin = 64 * 1024;
// The largest answer is one of the panel's files (tens of kilobytes).
inline constexpr uint32_t kMaxBodyToPanel = 16 * 1024 * 1024;

enum class Kind : uint8_t {
  Hello = 1,
  Request = 2,
  Message = 3,
  Failed = 4,
  Response = 16,
  Resize = 17,
  Scale = 18,
  Visible = 19,
  Quit = 20,
  StateBlock = 21,
};

struct Hello {
  uint32_t version;
};
struct Request {
  uint32_t id;
  std::string_view path;
};
struct Message {
  std::string_view text;
};
struct Failed {
  std::string_view reason;
};
struct Response {
  uint32_t id;
  std::string_view content_type;
  std::string_view body;
};
struct Resize {
  uint32_t width;
  uint32_t height;
};
struct Scale {
  uint32_t thousandths;
};
struct Visible {
  bool visible;
};
struct Quit {};
struct StateBlock {};

// A frame's meaning; its texts point into the frame's bytes.
using Decoded = std::variant<Hello, Request, Message, Failed, Response, Resize, Scale, Visible,
                             Quit, StateBlock>;

// Each appends one frame to `out`. A body that would exceed its direction's
// bound is the caller's to avoid (see fits_to_plugin).
void put_hello(std::string& out);
void put_request(std::string& out, uint32_t id, std::string_view path);
void put_message(std::string& out, std::string_view text);
void put_failed(std::string& out, std::string_view reason);
void put_response(std::string& out, uint32_t id, std::string_view content_type,
                  std::string_view body);
void put_resize(std::string& out, uint32_t width, uint32_t height);
// A scale that is not a number in 0..64 is sent as 0 (the platform's own).
void put_scale(std::string& out, double scale);
void put_visible(std::string& out, bool visible);
void put_quit(std::string& out);
// The frame only: its descriptor is the sender's to attach.
void put_state_block(std::string& out);

// Whether a Request or Message with this text stays within the bound.
constexpr bool fits_to_plugin(std::string_view text) {
  return text.size() <= kMaxBodyToPlugin - 4;
}

// The factor, or 0 for the platform's own (also for more than 64).
double scale_of(Scale scale);

struct Frame {
  Kind kind;
  std::string_view body;
};

// Null for a kind this version does not know or a body its kind cannot
// hold.
std::optional<Decoded> decode(const Frame& frame);

// Cuts a byte stream into frames. It holds at most one unfinished frame
// besides the bytes of the latest `feed`.
class FrameReader {
 public:
  explicit FrameReader(uint32_t max_body) : max_body_(max_body) {}

  void feed(std::string_view bytes);
  // The next whole frame, valid until the next `feed`; null when none is
  // complete yet, and from then on once the stream is broken.
  std::optional<Frame> next();
  // A header announced a body longer than the bound.
  bool broken() const { return broken_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;  // where the first unread frame begins
  uint32_t max_body_;
  bool broken_ = false;
};

}  // namespace zumbak::panel_protocol
