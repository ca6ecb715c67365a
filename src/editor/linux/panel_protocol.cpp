/*
 * Turns the messages between the plug-in and the panel program into length-prefixed bytes and
 * back. The put functions append a header and a body to a string. On the receiving side
 * FrameReader cuts the stream into frames, and decode() checks a body's size against its kind
 * before it reads numbers from it. The size given to put_header must equal the bytes appended
 * after it, because the reader finds the next frame by that length alone. Decoded texts are views
 * into the reader's buffer, not copies.
 */
#include "editor/linux/panel_protocol.h"

#include <cmath>

namespace zumbak::panel_protocol {

namespace {

// A factor of 64. Sender and receiver both check against it, and both fall back to 0 beyond it.
constexpr uint32_t kMaxScaleThousandths = 64'000;

// Shifting gives the same bytes on any host: 258 becomes 2, 1, 0, 0.
void put_u32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// The caller must make sure of at least four bytes. The cast to uint8_t keeps a byte such as 0xff
// from being sign-extended over the higher ones.
uint32_t get_u32(std::string_view bytes) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(bytes[i])} << (8 * i);
  return value;
}

// body_size leaves out the five header bytes.
void put_header(std::string& out, Kind kind, std::size_t body_size) {
  put_u32(out, static_cast<uint32_t>(body_size));
  out.push_back(static_cast<char>(kind));
}

// A frame of one view: its number, then `rest`.
void put_view_frame(std::string& out, Kind kind, uint32_t view, std::string_view rest) {
  put_header(out, kind, 4 + rest.size());
  put_u32(out, view);
  out.append(rest);
}

std::optional<Decoded> decode_request(uint32_t view, std::string_view rest) {
  if (rest.size() < 4) return std::nullopt;
  return Request{view, get_u32(rest), rest.substr(4)};
}

std::optional<Decoded> decode_response(uint32_t view, std::string_view rest) {
  if (rest.size() < 5) return std::nullopt;
  const std::size_t type_size = static_cast<uint8_t>(rest[4]);
  // For "text/html" type_size is 9, so rest needs 14 bytes and the body starts at 14, possibly
  // empty. Without this check the second substr could start past the end and throw.
  if (rest.size() < 5 + type_size) return std::nullopt;
  return Response{view, get_u32(rest), rest.substr(5, type_size), rest.substr(5 + type_size)};
}

std::optional<Decoded> decode_open(uint32_t view, std::string_view rest) {
  // 25 bytes: key 4, parent 8, width, height and scale 4 each, visible 1. Any other flag than 0 or
  // 1 is refused.
  if (rest.size() != 25 || static_cast<uint8_t>(rest[24]) > 1) return std::nullopt;
  // The low half comes first. The high half is widened before the shift, as shifting a 32-bit
  // value by 32 is undefined.
  const uint64_t parent = get_u32(rest.substr(4)) | uint64_t{get_u32(rest.substr(8))} << 32;
  return Open{view,
              get_u32(rest),
              parent,
              get_u32(rest.substr(12)),
              get_u32(rest.substr(16)),
              get_u32(rest.substr(20)),
              rest[24] == 1};
}

std::optional<Decoded> decode_per_view(Kind kind, uint32_t view, std::string_view rest) {
  switch (kind) {
    case Kind::Request:
      return decode_request(view, rest);
    case Kind::Message:
      return Message{view, rest};
    case Kind::Failed:
      return Failed{view, rest};
    case Kind::Response:
      return decode_response(view, rest);
    case Kind::Resize:
      if (rest.size() != 8) return std::nullopt;
      return Resize{view, get_u32(rest), get_u32(rest.substr(4))};
    case Kind::Scale:
      if (rest.size() != 4) return std::nullopt;
      return Scale{view, get_u32(rest)};
    case Kind::Visible:
      if (rest.size() != 1 || static_cast<uint8_t>(rest[0]) > 1) return std::nullopt;
      return Visible{view, rest[0] == 1};
    case Kind::Open:
      return decode_open(view, rest);
    case Kind::Close:
      if (!rest.empty()) return std::nullopt;
      return Close{view};
    case Kind::StateBlock:
      if (!rest.empty()) return std::nullopt;
      return StateBlock{view};
    default:
      return std::nullopt;
  }
}

}  // namespace

void put_hello(std::string& out) {
  put_header(out, Kind::Hello, 4);
  put_u32(out, kVersion);
}

void put_request(std::string& out, uint32_t view, uint32_t id, std::string_view path) {
  put_header(out, Kind::Request, 8 + path.size());
  put_u32(out, view);
  put_u32(out, id);
  out.append(path);
}

void put_message(std::string& out, uint32_t view, std::string_view text) {
  put_view_frame(out, Kind::Message, view, text);
}

void put_failed(std::string& out, uint32_t view, std::string_view reason) {
  // Cut to 65532 bytes, which with the four of the view just meets the bound; a longer body would
  // break the reader's stream.
  put_view_frame(out, Kind::Failed, view, reason.substr(0, kMaxBodyToPlugin - 4));
}

void put_leaving(std::string& out) {
  put_header(out, Kind::Leaving, 0);
}

void put_response(std::string& out, uint32_t view, uint32_t id, std::string_view content_type,
                  std::string_view body) {
  // The length travels in one byte. The cut comes before the sizes are added up, so the header and
  // the length byte both describe what is really appended.
  content_type = content_type.substr(0, 255);
  // The 9 is view, request id and the length byte.
  put_header(out, Kind::Response, 9 + content_type.size() + body.size());
  put_u32(out, view);
  put_u32(out, id);
  out.push_back(static_cast<char>(content_type.size()));
  out.append(content_type);
  out.append(body);
}

void put_resize(std::string& out, uint32_t view, uint32_t width, uint32_t height) {
  put_header(out, Kind::Resize, 12);
  put_u32(out, view);
  put_u32(out, width);
  put_u32(out, height);
}

uint32_t thousandths_of(double scale) {
  const double thousandths = std::round(scale * 1000.0);
  // 1.25 gives 1250. NaN fails both comparisons and becomes 0, like negative or too large values.
  // The check comes before the cast because converting an out-of-range double is undefined.
  const bool usable = thousandths >= 0.0 && thousandths <= kMaxScaleThousandths;
  return usable ? static_cast<uint32_t>(thousandths) : 0;
}

void put_scale(std::string& out, uint32_t view, double scale) {
  put_header(out, Kind::Scale, 8);
  put_u32(out, view);
  put_u32(out, thousandths_of(scale));
}

void put_visible(std::string& out, uint32_t view, bool visible) {
  put_header(out, Kind::Visible, 5);
  put_u32(out, view);
  out.push_back(visible ? 1 : 0);
}

void put_quit(std::string& out) {
  put_header(out, Kind::Quit, 0);
}

void put_open(std::string& out, const Open& open) {
  // The 25 bytes decode_open expects, plus four for the view.
  put_header(out, Kind::Open, 29);
  put_u32(out, open.view);
  put_u32(out, open.key);
  put_u32(out, static_cast<uint32_t>(open.parent & 0xffff'ffffu));
  put_u32(out, static_cast<uint32_t>(open.parent >> 32));
  put_u32(out, open.width);
  put_u32(out, open.height);
  put_u32(out, open.thousandths);
  out.push_back(open.visible ? 1 : 0);
}

void put_close(std::string& out, uint32_t view) {
  put_header(out, Kind::Close, 4);
  put_u32(out, view);
}

void put_state_block(std::string& out, uint32_t view) {
  put_header(out, Kind::StateBlock, 4);
  put_u32(out, view);
}

double scale_of(uint32_t thousandths) {
  if (thousandths > kMaxScaleThousandths) return 0.0;
  return thousandths / 1000.0;
}

std::optional<uint32_t> view_of(const Frame& frame) {
  // is_per_view() is also true for unknown kinds, so their view can still be read.
  if (!is_per_view(frame.kind) || frame.body.size() < 4) return std::nullopt;
  return get_u32(frame.body);
}

std::optional<Decoded> decode(const Frame& frame) {
  const std::string_view body = frame.body;
  switch (frame.kind) {
    case Kind::Hello:
      if (body.size() != 4) return std::nullopt;
      return Hello{get_u32(body)};
    case Kind::Leaving:
      if (!body.empty()) return std::nullopt;
      return Leaving{};
    case Kind::Quit:
      if (!body.empty()) return std::nullopt;
      return Quit{};
    default:
      break;
  }
  // A view here means the body has at least four bytes, so substr(4) below cannot throw.
  const std::optional<uint32_t> view = view_of(frame);
  if (!view) return std::nullopt;
  return decode_per_view(frame.kind, *view, body.substr(4));
}

void FrameReader::feed(std::string_view bytes) {
  if (broken_) return;
  // Frames already returned are dropped here and not in next(), because next() returns views into
  // this buffer.
  buffer_.erase(0, start_);
  start_ = 0;
  buffer_.append(bytes);
}

std::optional<Frame> FrameReader::next() {
  if (broken_) return std::nullopt;
  const std::string_view rest = std::string_view(buffer_).substr(start_);
  if (rest.size() < kHeaderBytes) return std::nullopt;
  const uint32_t body_size = get_u32(rest);
  // Judged from the header alone, so an overlong body is never collected. broken_ is not reset:
  // later calls return null and later bytes are ignored.
  if (body_size > max_body_) {
    broken_ = true;
    buffer_.clear();
    start_ = 0;
    return std::nullopt;
  }
  // The header check above keeps this subtraction from wrapping. With 12 bytes held and a body of
  // 10 announced, 7 is less than 10; start_ stays, and the same header is read again after more
  // bytes arrive.
  if (rest.size() - kHeaderBytes < body_size) return std::nullopt;
  start_ += kHeaderBytes + body_size;
  // rest was taken before start_ moved, so its offsets still refer to this frame.
  return Frame{static_cast<Kind>(rest[4]), rest.substr(kHeaderBytes, body_size)};
}

}  // namespace zumbak::panel_protocol
