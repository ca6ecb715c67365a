// The frames both sides of the panel's socket speak: what is written reads
// back whole however the bytes are cut, a frame that its kind cannot hold
// is dropped alone, and a length past the bound breaks the stream for good.

#include "editor/linux/panel_protocol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zumbak::testing {
namespace {

using namespace panel_protocol;

// Feeds the stream in pieces of `cut` bytes and collects what decodes. `cut` must not be zero, or
// the loop would never advance; substr shortens the last piece by itself.
std::vector<Decoded> read_all(FrameReader& reader, std::string_view bytes, std::size_t cut) {
  std::vector<Decoded> decoded;
  std::vector<std::string> kept;  // bodies point into the reader until the next feed
  for (std::size_t at = 0; at < bytes.size(); at += cut) {
    reader.feed(bytes.substr(at, cut));
    // One feed may complete several frames or none, so the reader is drained before the next feed
    // moves the bytes the frames point into.
    while (const auto frame = reader.next()) {
      // A frame that does not decode is skipped silently here; the caller notices it by the number
      // of frames.
      if (auto d = decode(*frame)) decoded.push_back(*d);
    }
  }
  return decoded;
}

TEST(PanelProtocol, EveryFrameReadsBackHoweverTheBytesAreCut) {
  std::string bytes;
  put_hello(bytes);
  put_request(bytes, 3, 7, "/state");
  put_message(bytes, 3, "set bd_level 0.5");
  put_failed(bytes, kNoView, "the panel's web process crashed");
  // The length is given because the body holds a zero byte: seven characters of JSON, the zero and
  // the z make 9. Built from the literal alone, the string would end at the zero.
  put_response(bytes, 3, 7, "application/json", std::string("{\"a\":1}\0z", 9));
  put_resize(bytes, 4, 1920, 1080);
  put_scale(bytes, 4, 1.25);
  put_visible(bytes, 4, false);
  put_quit(bytes);
  put_message(bytes, 5, "");
  // The parent needs 33 bits, so a field narrowed to 32 on the way would read back as 0x23456789.
  put_open(bytes, Open{6, 9, 0x1'2345'6789, 960, 540, 2000, true});
  put_close(bytes, 6);
  put_leaving(bytes);
  put_state_block(bytes, 8);

  // The whole stream at once, then pieces of 1, 3 and 7 bytes, so that the five header bytes
  // (length and kind) are also split across feeds.
  for (const std::size_t cut : {bytes.size(), std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
    SCOPED_TRACE(cut);
    FrameReader reader(kMaxBodyToPanel);
    // Texts point into the reader's buffer, which later feeds move: they are
    // compared below, from one feed of the whole stream.
    const std::vector<Decoded> frames = read_all(reader, bytes, cut);
    // One for each put call above, in the same order. It must be an ASSERT, as the checks below
    // index up to 13.
    ASSERT_EQ(frames.size(), 14u);
    EXPECT_EQ(std::get<Hello>(frames[0]).version, kVersion);
    EXPECT_EQ(std::get<Request>(frames[1]).view, 3u);
    EXPECT_EQ(std::get<Request>(frames[1]).id, 7u);
    EXPECT_EQ(std::get<Message>(frames[2]).view, 3u);
    EXPECT_EQ(std::get<Failed>(frames[3]).view, kNoView);
    EXPECT_EQ(std::get<Response>(frames[4]).view, 3u);
    EXPECT_EQ(std::get<Response>(frames[4]).id, 7u);
    EXPECT_EQ(std::get<Resize>(frames[5]).view, 4u);
    EXPECT_EQ(std::get<Resize>(frames[5]).width, 1920u);
    EXPECT_EQ(std::get<Resize>(frames[5]).height, 1080u);
    // Exact comparison holds: 1.25 travels as 1250, and 1250 / 1000 is exact in binary.
    EXPECT_EQ(scale_of(std::get<Scale>(frames[6]).thousandths), 1.25);
    EXPECT_FALSE(std::get<Visible>(frames[7]).visible);
    EXPECT_TRUE(std::holds_alternative<Quit>(frames[8]));
    EXPECT_TRUE(std::get<Message>(frames[9]).text.empty());
    const Open open = std::get<Open>(frames[10]);
    EXPECT_EQ(open.view, 6u);
    EXPECT_EQ(open.key, 9u);
    EXPECT_EQ(open.parent, 0x1'2345'6789u);
    EXPECT_EQ(open.width, 960u);
    EXPECT_EQ(open.height, 540u);
    EXPECT_EQ(open.thousandths, 2000u);
    EXPECT_TRUE(open.visible);
    EXPECT_EQ(std::get<Close>(frames[11]).view, 6u);
    EXPECT_TRUE(std::holds_alternative<Leaving>(frames[12]));
    EXPECT_EQ(std::get<StateBlock>(frames[13]).view, 8u);
    EXPECT_FALSE(reader.broken());
  }

  // This reader is fed once and outlives the checks, so the views in `frames` stay valid to the
  // end of the test.
  FrameReader reader(kMaxBodyToPanel);
  reader.feed(bytes);
  std::vector<Decoded> frames;
  while (const auto frame = reader.next()) frames.push_back(*decode(*frame));
  EXPECT_EQ(std::get<Request>(frames[1]).path, "/state");
  EXPECT_EQ(std::get<Message>(frames[2]).text, "set bd_level 0.5");
  EXPECT_EQ(std::get<Failed>(frames[3]).reason, "the panel's web process crashed");
  EXPECT_EQ(std::get<Response>(frames[4]).content_type, "application/json");
  EXPECT_EQ(std::get<Response>(frames[4]).body, std::string_view("{\"a\":1}\0z", 9));
}

// Builds a raw frame: the body length in four bytes, lowest first, then the kind, then the body.
// `length` is not checked against `body`, so a test can announce more than it sends; 17 is written
// as 11 00 00 00 in hex.
std::string frame(uint32_t length, uint8_t kind, std::string_view body) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((length >> (8 * i)) & 0xff));
  bytes.push_back(static_cast<char>(kind));
  bytes.append(body);
  return bytes;
}

// Each malformed frame is followed by a good one, which must still arrive.
TEST(PanelProtocol, DropsAFrameItsKindCannotHoldAndReadsOn) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Each length matches its body, so only the content is wrong and the reader stays in step.
  // "view" and "abcd" fill four-byte numbers; in the response whose type runs past the body, byte
  // 9 announces nine characters where one is left.
  const Case cases[] = {
      {"unknown kind", frame(2, 99, "ab")},
      {"kind zero", frame(0, 0, "")},
      {"short hello", frame(3, 1, "abc")},
      {"long hello", frame(5, 1, "abcde")},
      {"message without a view", frame(3, 3, "abc")},
      {"request without id", frame(7, 2, "viewabc")},
      {"response without type length", frame(8, 16, "viewabcd")},
      {"response type past the body", frame(10, 16, std::string("viewabcd\x09x", 10))},
      {"resize of one number", frame(8, 17, "viewabcd")},
      {"visible of 2", frame(5, 19, "view\x02")},
      {"quit with a body", frame(1, 20, "x")},
      {"leaving with a body", frame(1, 5, "x")},
      {"close with more than a view", frame(5, 22, "viewx")},
      {"open that is short", frame(28, 21, std::string(28, '\0'))},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    put_message(bytes, 1, "after");
    FrameReader reader(kMaxBodyToPlugin);
    reader.feed(bytes);
    // The reader only cuts frames by length and still hands this one out; it is decode that
    // refuses it, which leaves the stream usable.
    const auto bad = reader.next();
    ASSERT_TRUE(bad) << c.what;
    EXPECT_FALSE(decode(*bad)) << c.what;
    const auto good = reader.next();
    ASSERT_TRUE(good) << c.what;
    EXPECT_EQ(std::get<Message>(*decode(*good)).text, "after") << c.what;
  }
}

TEST(PanelProtocol, ALengthPastTheBoundBreaksTheStreamForGood) {
  // A small bound of 16 lets both sides of the limit be tried with short frames.
  FrameReader reader(16);
  std::string bytes = frame(16, 3, std::string(16, 'x'));  // at the bound: fine
  bytes += frame(17, 3, "");                               // past it
  put_message(bytes, 1, "never");
  reader.feed(bytes);
  ASSERT_TRUE(reader.next());
  EXPECT_FALSE(reader.next());
  // next() is also empty while a frame is merely incomplete, so broken() is what tells a refused
  // length from a wait for more bytes.
  EXPECT_TRUE(reader.broken());
  // A well-formed frame in a later feed must not revive the reader: with the length refused,
  // nothing tells where the next frame starts.
  std::string more;
  put_message(more, 1, "still never");
  reader.feed(more);
  EXPECT_FALSE(reader.next());
  // A huge announced length is refused from its header alone, before any body.
  FrameReader fresh(kMaxBodyToPlugin);
  // The largest length also guards the size arithmetic: adding the five header bytes in 32 bits
  // would wrap round to 4 and pass a bound check.
  fresh.feed(frame(0xffffffff, 3, ""));
  EXPECT_FALSE(fresh.next());
  EXPECT_TRUE(fresh.broken());
}

TEST(PanelProtocol, ScalesTravelInThousandthsAndNonsenseMeansThePlatformsOwn) {
  struct Case {
    double sent;
    double read;
  };
  // 1.0004 becomes 1000 thousandths and reads as 1. 64 is the largest scale kept; 64.5, negatives,
  // NaN and infinity all read as 0.
  const Case cases[] = {
      {0, 0},
      {1, 1},
      {1.25, 1.25},
      {2, 2},
      {1.0004, 1},
      {-1, 0},
      {64, 64},
      {64.5, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {std::numeric_limits<double>::infinity(), 0},
  };
  for (const Case& c : cases) {
    std::string bytes;
    put_scale(bytes, 1, c.sent);
    FrameReader reader(kMaxBodyToPanel);
    reader.feed(bytes);
    EXPECT_EQ(scale_of(std::get<Scale>(*decode(*reader.next())).thousandths), c.read) << c.sent;
  }
  // The reading side applies the bound itself, since a peer can send a number that put_scale would
  // not: 64'001 is one thousandth past 64.
  EXPECT_EQ(scale_of(64'001), 0);
}

}  // namespace
}  // namespace zumbak::testing
