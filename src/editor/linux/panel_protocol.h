#pragma once
// What the plug-in and its panel program (the process that shows the panel's
// web views, see panel_program/) say to each other over their stream socket.
// One program serves every editor of the plug-in's module in the host's
// process: each editor is a view with a number the plug-in chooses, and
// every frame that concerns one view carries that number first.
//
// A frame is a five-byte header, the body's length (32-bit little-endian)
// and the frame's kind (one byte), then the body. Numbers inside a body are
// 32-bit little-endian (the parent window 64-bit). Each side sends Hello
// first and takes nothing from the other before the other's Hello with the
// same version.
//
//   plug-in -> panel program          panel program -> plug-in
//   Hello    version                  Hello    version
//   Open     view, page key, parent,  Request  view, request id, the URL's
//            width, height (logical            path (no query)
//            points), scale, visible  Message  view, a text the page posted
//   Close    view: its page is kept   Failed   view, why it stopped working;
//            hidden a while for the            view 0: the whole program,
//            next Open with its key            which ends after it
//   Response view, request id, u8     Leaving  (empty) the program has had
//            length, content type,             no page for a while and ends
//            body                              unless an Open comes soon
//   Resize   view, width, height
//   Scale    view, device pixels per point in thousandths, 0 = the
//            platform's own
//   Visible  view, one byte, 0 or 1
//   StateBlock view: the state block's descriptor (state_block.h) for the
//            view's page rides on the frame's bytes as SCM_RIGHTS
//   Quit     (empty) the whole program ends
//
// Lengths are bounded per direction: a header that announces a longer body
// breaks the stream (there is no way to find the next frame), while a frame
// of unknown kind or with a body its kind cannot hold is dropped alone. A
// later kind for one view starts its body with the view in the same way, so
// a side that routes frames by view needs to know nothing else of it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zumbak::panel_protocol {

inline constexpr uint32_t kVersion = 2;
inline constexpr std::size_t kHeaderBytes = 5;
// Paths and posted texts are short; a longer text is not sent at all.
inline constexpr uint32_t kMaxBodyToPlugin = 64 * 1024;
// The largest answer is one of the panel's files (tens of kilobytes).
inline constexpr uint32_t kMaxBodyToPanel = 16 * 1024 * 1024;
// No view has this number: a Failed frame with it concerns the program.
inline constexpr uint32_t kNoView = 0;

enum class Kind : uint8_t {
  Hello = 1,
  Request = 2,
  Message = 3,
  Failed = 4,
  Leaving = 5,
  Response = 16,
  Resize = 17,
  Scale = 18,
  Visible = 19,
  Quit = 20,
  Open = 21,
  Close = 22,
  StateBlock = 23,
};

// Whether frames of this kind start with a view.
constexpr bool is_per_view(Kind kind) {
  return kind != Kind::Hello && kind != Kind::Leaving && kind != Kind::Quit;
}

struct Hello {
  uint32_t version;
};
struct Request {
  uint32_t view;
  uint32_t id;
  std::string_view path;
};
struct Message {
  uint32_t view;
  std::string_view text;
};
struct Failed {
  uint32_t view;
  std::string_view reason;
};
struct Leaving {};
struct Response {
  uint32_t view;
  uint32_t id;
  std::string_view content_type;
  std::string_view body;
};
struct Resize {
  uint32_t view;
  uint32_t width;
  uint32_t height;
};
struct Scale {
  uint32_t view;
  uint32_t thousandths;
};
struct Visible {
  uint32_t view;
  bool visible;
};
struct Quit {};
struct Open {
  uint32_t view;
  uint32_t key;  // the same for every opening of one plug-in instance
  uint64_t parent;
  uint32_t width;
  uint32_t height;
  uint32_t thousandths;
  bool visible;
};
struct Close {
  uint32_t view;
};
struct StateBlock {
  uint32_t view;
};

// A frame's meaning; its texts point into the frame's bytes.
using Decoded = std::variant<Hello, Request, Message, Failed, Leaving, Response, Resize, Scale,
                             Visible, Quit, Open, Close, StateBlock>;

// Each appends one frame to `out`. A body that would exceed its direction's
// bound is the caller's to avoid (see fits_to_plugin).
void put_hello(std::string& out);
void put_request(std::string& out, uint32_t view, uint32_t id, std::string_view path);
void put_message(std::string& out, uint32_t view, std::string_view text);
void put_failed(std::string& out, uint32_t view, std::string_view reason);
void put_leaving(std::string& out);
void put_response(std::string& out, uint32_t view, uint32_t id, std::string_view content_type,
                  std::string_view body);
void put_resize(std::string& out, uint32_t view, uint32_t width, uint32_t height);
// A scale that is not a number in 0..64 is sent as 0 (the platform's own).
void put_scale(std::string& out, uint32_t view, double scale);
void put_visible(std::string& out, uint32_t view, bool visible);
void put_quit(std::string& out);
void put_open(std::string& out, const Open& open);
void put_close(std::string& out, uint32_t view);
// The frame only: its descriptor is the sender's to attach.
void put_state_block(std::string& out, uint32_t view);

// A scale in thousandths as put_scale sends it.
uint32_t thousandths_of(double scale);

// Whether a Request or Message with this text stays within the bound.
constexpr bool fits_to_plugin(std::string_view text) {
  return text.size() <= kMaxBodyToPlugin - 8;
}

// The factor, or 0 for the platform's own (also for more than 64).
double scale_of(uint32_t thousandths);

struct Frame {
  Kind kind;
  std::string_view body;
};

// Null for a kind this version does not know or a body its kind cannot
// hold.
std::optional<Decoded> decode(const Frame& frame);

// The view a frame of a per-view kind names, or null (another kind, or too
// short a body), whether or not the rest of it makes sense.
std::optional<uint32_t> view_of(const Frame& frame);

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
  // Bytes held that no `next` has returned yet.
  std::size_t unread() const { return buffer_.size() - start_; }

 private:
  std::string buffer_;
  std::size_t start_ = 0;  // where the first unread frame begins
  uint32_t max_body_;
  bool broken_ = false;
};

}  // namespace zumbak::panel_protocol
