// The plug-in's end of the panel's socket against a fake panel program on
// the other end of a socket pair: it greets, answers and hands on in order,
// never blocks, and drops a peer that breaks the protocol, floods it, stops
// reading or hangs up, with one call of the failure handler, after which
// its descriptor is never readable again.

#include "editor/linux/panel_connection.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zumbak::testing {
namespace {

using namespace linux_view;

namespace pp = panel_protocol;

// The fake program: the other end of the socket.
class Peer {
 public:
  Peer() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) std::abort();
    plugin_end = ends[0];
    own_ = ends[1];
  }
  ~Peer() { hang_up(); }

  void write(const std::string& bytes) {
    ASSERT_EQ(send(own_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  void hello(uint32_t version = pp::kVersion) {
    std::string bytes;
    pp::put_hello(bytes);
    if (version != pp::kVersion) bytes[5] = static_cast<char>(version);
    write(bytes);
  }
  void request(uint32_t id, std::string_view path) {
    std::string bytes;
    pp::put_request(bytes, id, path);
    write(bytes);
  }
  void message(std::string_view text) {
    std::string bytes;
    pp::put_message(bytes, text);
    write(bytes);
  }
  // Everything the plug-in wrote so far, as decoded frames (texts copied).
  struct Seen {
    pp::Kind kind;
    uint32_t number = 0;  // version, request id or width
    std::string text;     // content type + "|" + body
  };
  std::vector<Seen> read() {
    char chunk[64 * 1024];
    for (;;) {
      const ssize_t got = recv(own_, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got <= 0) break;
      reader_.feed(std::string_view(chunk, static_cast<std::size_t>(got)));
      while (const auto frame = reader_.next()) {
        const auto decoded = pp::decode(*frame);
        Seen seen{frame->kind, 0, {}};
        if (const auto* h = std::get_if<pp::Hello>(&*decoded)) seen.number = h->version;
        if (const auto* r = std::get_if<pp::Response>(&*decoded)) {
          seen.number = r->id;
          seen.text = std::string(r->content_type) + "|" + std::string(r->body);
        }
        if (const auto* r = std::get_if<pp::Resize>(&*decoded)) seen.number = r->width;
        seen_.push_back(seen);
      }
    }
    return seen_;
  }
  void hang_up() {
    if (own_ >= 0) close(own_);
    own_ = -1;
  }
  int own() const { return own_; }

  int plugin_end = -1;

 private:
  int own_ = -1;
  pp::FrameReader reader_{pp::kMaxBodyToPanel};
  std::vector<Seen> seen_;
};

struct Calls {
  std::vector<std::string> paths;
  std::vector<std::string> messages;
  std::vector<std::string> failures;
  std::string body = "<html>";

  WebViewSettings settings() {
    WebViewSettings s;
    s.scheme_handler = [this](std::string_view path) {
      paths.emplace_back(path);
      if (path == "/throw") throw std::runtime_error("no");
      return SchemeResponse{"text/html", body};
    };
    s.message_handler = [this](std::string_view text) {
      messages.emplace_back(text);
      if (text == "throw") throw std::runtime_error("no");
    };
    s.failure_handler = [this](std::string_view reason) { failures.emplace_back(reason); };
    return s;
  }
};

bool readable(int descriptor) {
  pollfd watched{descriptor, POLLIN, 0};
  return poll(&watched, 1, 0) > 0;
}

TEST(PanelConnection, GreetsThenAnswersRequestsAndHandsOnTextsInOrder) {
  Peer peer;
  Calls calls;
  PanelConnection connection(peer.plugin_end, calls.settings());
  peer.hello();
  peer.request(1, "/");
  peer.message("set bd_level 0.5");
  peer.request(2, "/throw");
  peer.message("throw");
  peer.request(3, "/state");
  connection.send_resize({800, 450});
  connection.pump();

  EXPECT_EQ(calls.paths, (std::vector<std::string>{"/", "/throw", "/state"}));
  EXPECT_EQ(calls.messages, (std::vector<std::string>{"set bd_level 0.5", "throw"}));
  EXPECT_TRUE(calls.failures.empty());
  const auto seen = peer.read();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].kind, pp::Kind::Hello);
  EXPECT_EQ(seen[0].number, pp::kVersion);
  EXPECT_EQ(seen[1].kind, pp::Kind::Resize);
  EXPECT_EQ(seen[1].number, 800u);
  EXPECT_EQ(seen[2].number, 1u);
  EXPECT_EQ(seen[2].text, "text/html|<html>");
  // A handler that throws answers an empty document.
  EXPECT_EQ(seen[3].number, 2u);
  EXPECT_EQ(seen[3].text, "text/plain|");
  EXPECT_EQ(seen[4].number, 3u);
  EXPECT_FALSE(connection.dropped());
}

TEST(PanelConnection, DropsAFrameThatMakesNoSenseAndReadsOn) {
  Peer peer;
  Calls calls;
  PanelConnection connection(peer.plugin_end, calls.settings());
  peer.hello();
  std::string junk;
  pp::put_resize(junk, 1, 2);                  // the other direction's frame
  junk += std::string("\x02\0\0\0\x02xy", 7);  // a request without an id
  junk += std::string("\0\0\0\0\x63", 5);      // unknown kind
  peer.write(junk);
  peer.message("after");
  connection.pump();
  EXPECT_EQ(calls.messages, std::vector<std::string>{"after"});
  EXPECT_TRUE(calls.failures.empty());
}

// Each case: what the peer does, and the one failure it earns.
TEST(PanelConnection, DropsAPeerThatBreaksTheProtocolOnce) {
  struct Case {
    const char* what;
    std::function<void(Peer&)> act;
    std::string reason;
  };
  const Case cases[] = {
      {"speaks first of something else", [](Peer& p) { p.message("hi"); },
       "the panel program did not introduce itself"},
      {"speaks another version", [](Peer& p) { p.hello(9); },
       "the panel program speaks protocol version 9, this plug-in version " +
           std::to_string(pp::kVersion)},
      {"announces too long a frame",
       [](Peer& p) {
         p.hello();
         p.write(std::string("\x01\x00\x01\x00\x03", 5));  // 65537 bytes
       },
       "the panel program sent a frame longer than allowed"},
      {"says it failed",
       [](Peer& p) {
         p.hello();
         std::string bytes;
         pp::put_failed(bytes, "cannot open the X11 display :9");
         p.write(bytes);
       },
       "cannot open the X11 display :9"},
      {"hangs up", [](Peer& p) { p.hang_up(); }, "the panel program ended"},
      {"hangs up after a request",
       [](Peer& p) {
         p.hello();
         p.request(1, "/");
         p.hang_up();
       },
       "the panel program ended"},
  };
  for (const Case& c : cases) {
    Peer peer;
    Calls calls;
    PanelConnection connection(peer.plugin_end, calls.settings());
    c.act(peer);
    for (int i = 0; i < 3; ++i) connection.pump();
    EXPECT_EQ(calls.failures, std::vector<std::string>{c.reason}) << c.what;
    EXPECT_TRUE(connection.dropped()) << c.what;
    // Quiet from now on, whatever the peer still tries to send.
    std::string late;
    pp::put_message(late, "late");
    send(peer.own(), late.data(), late.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    connection.send_resize({640, 360});
    connection.pump();
    EXPECT_EQ(calls.failures.size(), 1u) << c.what;
    EXPECT_FALSE(readable(connection.descriptor())) << c.what;
    EXPECT_TRUE(calls.messages.empty()) << c.what;
  }
}

// A peer that asks and asks but never reads: the answers pile up to the
// bound, never blocking a pump, and then it is dropped.
TEST(PanelConnection, DropsAPeerThatStopsReading) {
  Peer peer;
  Calls calls;
  calls.body.assign(256 * 1024, 'x');
  PanelConnection connection(peer.plugin_end, calls.settings());
  peer.hello();
  const auto start = std::chrono::steady_clock::now();
  for (uint32_t id = 1; id < 64 && calls.failures.empty(); ++id) {
    peer.request(id, "/assets/index.js");
    connection.pump();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(calls.failures, std::vector<std::string>{"the panel program stopped reading"});
  EXPECT_GT(calls.paths.size() * calls.body.size(), PanelConnection::kMaxQueuedBytes);
}

// A flood of texts is taken a bounded amount per pump: the host's thread is
// given back, and the rest arrives with the next pumps, in order.
TEST(PanelConnection, TakesABoundedAmountPerPump) {
  Peer peer;
  Calls calls;
  PanelConnection connection(peer.plugin_end, calls.settings());
  peer.hello();
  // Room in the socket for more than one pump takes.
  const int room = 1024 * 1024;
  setsockopt(peer.own(), SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  const std::string text(1000, 'm');
  int sent = 0;
  for (; sent < 1000; ++sent) {
    std::string bytes;
    pp::put_message(bytes, text);
    if (send(peer.own(), bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL) !=
        ssize_t(bytes.size())) {
      break;  // the socket's buffer is full
    }
  }
  if (std::size_t(sent) * text.size() <= PanelConnection::kMaxReadPerPump) {
    GTEST_SKIP() << "the socket holds only " << sent << " texts";
  }
  connection.pump();
  EXPECT_LE(calls.messages.size() * (text.size() + pp::kHeaderBytes),
            PanelConnection::kMaxReadPerPump + 16 * 1024);
  for (int i = 0; i < 10; ++i) connection.pump();
  EXPECT_EQ(calls.messages.size(), std::size_t(sent));
  EXPECT_TRUE(calls.failures.empty());
}

}  // namespace
}  // namespace zumbak::testing

namespace zumbak::testing {
namespace {

// The state block's descriptor rides on its frame: the program receives a
// descriptor of the same file with the frame's first bytes, and the frames
// after it follow as usual. Texts handled are counted for the block.
TEST(PanelConnection, SendsTheStateBlockWithItsDescriptorAndCountsTextsHeard) {
  Peer peer;
  Calls calls;
  PanelConnection connection(peer.plugin_end, calls.settings());
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  ASSERT_TRUE(connection.send_state_block(pipe_ends[1]));
  connection.send_resize({800, 450});

  char bytes[256];
  iovec into{bytes, sizeof bytes};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &into;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t got = recvmsg(peer.own(), &message, MSG_DONTWAIT);
  ASSERT_GT(got, 0);
  const cmsghdr* rights = CMSG_FIRSTHDR(&message);
  ASSERT_NE(rights, nullptr);
  ASSERT_EQ(rights->cmsg_type, SCM_RIGHTS);
  int received = -1;
  std::memcpy(&received, CMSG_DATA(rights), sizeof received);
  // The same pipe: what goes into ours comes out of the received copy's
  // other end.
  ASSERT_EQ(write(received, "z", 1), 1);
  char out = 0;
  ASSERT_EQ(read(pipe_ends[0], &out, 1), 1);
  EXPECT_EQ(out, 'z');
  close(received);
  close(pipe_ends[0]);
  close(pipe_ends[1]);

  pp::FrameReader reader(pp::kMaxBodyToPanel);
  reader.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
  // The kernel ends a read after the bytes that carry a descriptor.
  const ssize_t rest = recv(peer.own(), bytes, sizeof bytes, MSG_DONTWAIT);
  if (rest > 0) reader.feed(std::string_view(bytes, static_cast<std::size_t>(rest)));
  std::vector<pp::Kind> kinds;
  while (const auto frame = reader.next()) kinds.push_back(frame->kind);
  EXPECT_EQ(kinds,
            (std::vector<pp::Kind>{pp::Kind::Hello, pp::Kind::StateBlock, pp::Kind::Resize}));

  EXPECT_EQ(connection.messages_heard(), 0u);
  peer.hello();
  peer.message("set bd_level 0.5");
  peer.message("throw");
  peer.request(1, "/state");
  connection.pump();
  EXPECT_EQ(connection.messages_heard(), 2u);
}

}  // namespace
}  // namespace zumbak::testing
