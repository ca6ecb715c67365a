#include "editor/linux/panel_protocol.h"

#include <cmath>

namespace zumbak::panel_protocol {

namespace {

constexpr uint32_t kMaxScaleThousandths = 64'000;

void put_u32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

uint32_t get_u32(std::string_view bytes) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= uint32_t{static_cast<uint8_t>(bytes[i])} << (8 * i);
  return value;
}

void put_header(std::string& out, Kind kind, std::size_t body_size) {
  put_u32(out, static_cast<uint32_t>(body_size));
  out.push_back(static_cast<char>(kind));
}

void put_text_frame(std::string& out, Kind kind, std::string_view text) {
  put_header(out, kind, text.size());
  out.append(text);
}

// Request and Response start with the request id.
std::optional<Decoded> decode_request(std::string_view body) {
  if (body.size() < 4) return std::nullopt;
  return Request{get_u32(body), body.substr(4)};
}

std::optional<Decoded> decode_response(std::string_view body) {
  if (body.size() < 5) return std::nullopt;
  const std::size_t type_size = static_cast<uint8_t>(body[4]);
  if (body.size() < 5 + type_size) return std::nullopt;
  return Response{get_u32(body), body.substr(5, type_size), body.substr(5 + type_size)};
}

}  // namespace

void put_hello(std::string& out) {
  put_header(out, Kind::Hello, 4);
  put_u32(out, kVersion);
}

void put_request(std::string& out, uint32_t id, std::string_view path) {
  put_header(out, Kind::Request, 4 + path.size());
  put_u32(out, id);
  out.append(path);
}

void put_message(std::string& out, std::string_view text) {
  put_text_frame(out, Kind::Message, text);
}

void put_failed(std::string& out, std::string_view reason) {
  put_text_frame(out, Kind::Failed, reason.substr(0, kMaxBodyToPlugin));
}

void put_response(std::string& out, uint32_t id, std::string_view content_type,
                  std::string_view body) {
  content_type = content_type.substr(0, 255);
  put_header(out, Kind::Response, 5 + content_type.size() + body.size());
  put_u32(out, id);
  out.push_back(static_cast<char>(content_type.size()));
  out.append(content_type);
  out.append(body);
}

void put_resize(std::string& out, uint32_t width, uint32_t height) {
  put_header(out, Kind::Resize, 8);
  put_u32(out, width);
  put_u32(out, height);
}

void put_scale(std::string& out, double scale) {
  const double thousandths = std::round(scale * 1000.0);
  const bool usable = thousandths >= 0.0 && thousandths <= kMaxScaleThousandths;
  put_header(out, Kind::Scale, 4);
  put_u32(out, usable ? static_cast<uint32_t>(thousandths) : 0);
}

void put_visible(std::string& out, bool visible) {
  put_header(out, Kind::Visible, 1);
  out.push_back(visible ? 1 : 0);
}

void put_quit(std::string& out) {
  put_header(out, Kind::Quit, 0);
}

void put_state_block(std::string& out) {
  put_header(out, Kind::StateBlock, 0);
}

double scale_of(Scale scale) {
  if (scale.thousandths > kMaxScaleThousandths) return 0.0;
  return scale.thousandths / 1000.0;
}

std::optional<Decoded> decode(const Frame& frame) {
  const std::string_view body = frame.body;
  switch (frame.kind) {
    case Kind::Hello:
      if (body.size() != 4) return std::nullopt;
      return Hello{get_u32(body)};
    case Kind::Request:
      return decode_request(body);
    case Kind::Message:
      return Message{body};
    case Kind::Failed:
      return Failed{body};
    case Kind::Response:
      return decode_response(body);
    case Kind::Resize:
      if (body.size() != 8) return std::nullopt;
      return Resize{get_u32(body), get_u32(body.substr(4))};
    case Kind::Scale:
      if (body.size() != 4) return std::nullopt;
      return Scale{get_u32(body)};
    case Kind::Visible:
      if (body.size() != 1 || static_cast<uint8_t>(body[0]) > 1) return std::nullopt;
      return Visible{body[0] == 1};
    case Kind::Quit:
      if (!body.empty()) return std::nullopt;
      return Quit{};
    case Kind::StateBlock:
      if (!body.empty()) return std::nullopt;
      return StateBlock{};
  }
  return std::nullopt;
}

void FrameReader::feed(std::string_view bytes) {
  if (broken_) return;
  buffer_.erase(0, start_);
  start_ = 0;
  buffer_.append(bytes);
}

std::optional<Frame> FrameReader::next() {
  if (broken_) return std::nullopt;
  const std::string_view rest = std::string_view(buffer_).substr(start_);
  if (rest.size() < kHeaderBytes) return std::nullopt;
  const uint32_t body_size = get_u32(rest);
  if (body_size > max_body_) {
    broken_ = true;
    buffer_.clear();
    start_ = 0;
    return std::nullopt;
  }
  if (rest.size() - kHeaderBytes < body_size) return std::nullopt;
  start_ += kHeaderBytes + body_size;
  return Frame{static_cast<Kind>(rest[4]), rest.substr(kHeaderBytes, body_size)};
}

}  // namespace zumbak::panel_protocol
