// The plug-in's side of the module's panel program against a fake program
// on the other end of a socket pair: one program serves every view, frames
// go to the view they name, a pump is bounded in time, a close returns at
// once, and a program that breaks the protocol, floods, stops reading, hangs
// up or never greets makes each open view fail once, after which their
// descriptors are never readable again and the next opening starts a new
// program.

#include "editor/linux/panel_host.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "editor/linux/panel_view.h"
#include "editor/linux/state_block.h"

namespace zumbak::testing {
namespace {

using namespace linux_view;
using Clock = std::chrono::steady_clock;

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
  void request(uint32_t view, uint32_t id, std::string_view path) {
    std::string bytes;
    pp::put_request(bytes, view, id, path);
    write(bytes);
  }
  void message(uint32_t view, std::string_view text) {
    std::string bytes;
    pp::put_message(bytes, view, text);
    write(bytes);
  }
  void failed(uint32_t view, std::string_view reason) {
    std::string bytes;
    pp::put_failed(bytes, view, reason);
    write(bytes);
  }
  // Everything the plug-in wrote so far, as decoded frames (texts copied).
  struct Seen {
    pp::Kind kind;
    uint32_t view = 0;
    uint32_t number = 0;  // version, request id, width or page key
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
        Seen seen{frame->kind, pp::view_of(*frame).value_or(0), 0, {}};
        if (const auto* h = std::get_if<pp::Hello>(&*decoded)) seen.number = h->version;
        if (const auto* r = std::get_if<pp::Response>(&*decoded)) {
          seen.number = r->id;
          seen.text = std::string(r->content_type) + "|" + std::string(r->body);
        }
        if (const auto* r = std::get_if<pp::Resize>(&*decoded)) seen.number = r->width;
        if (const auto* o = std::get_if<pp::Open>(&*decoded)) seen.number = o->key;
        seen_.push_back(seen);
      }
    }
    return seen_;
  }
  // The frames of one kind seen so far.
  std::vector<Seen> read(pp::Kind kind) {
    std::vector<Seen> found;
    for (const Seen& seen : read()) {
      if (seen.kind == kind) found.push_back(seen);
    }
    return found;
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
  std::chrono::microseconds cost{0};  // what each handler call takes

  WebViewSettings settings(std::shared_ptr<const void> instance = nullptr) {
    WebViewSettings s;
    s.scheme_handler = [this](std::string_view path) {
      spend();
      paths.emplace_back(path);
      if (path == "/throw") throw std::runtime_error("no");
      return SchemeResponse{"text/html", body};
    };
    s.message_handler = [this](std::string_view text) {
      spend();
      messages.emplace_back(text);
      if (text == "throw") throw std::runtime_error("no");
    };
    s.failure_handler = [this](std::string_view reason) { failures.emplace_back(reason); };
    s.bounds = {960, 540};
    s.instance = std::move(instance);
    return s;
  }
  void spend() const {
    const auto until = Clock::now() + cost;
    while (Clock::now() < until) {
    }
  }
};

bool readable(int descriptor) {
  pollfd watched{descriptor, POLLIN, 0};
  return poll(&watched, 1, 0) > 0;
}

// Starts "programs" that are the given peers, one per start, and counts the
// starts.
struct Starter {
  std::vector<Peer*> peers;
  std::vector<pid_t> pids;  // 0 where none is given
  int starts = 0;

  ProgramStarter operator()() {
    return [this](const WebViewSettings&) -> ProgramStart {
      if (starts >= static_cast<int>(peers.size())) return std::string("no more peers");
      const pid_t pid = starts < static_cast<int>(pids.size()) ? pids[starts] : 0;
      return StartedProgram{peers[starts++]->plugin_end, pid};
    };
  }
};

std::unique_ptr<WebView> open(PanelHost& host, Calls& calls, const ProgramStarter& start,
                              std::shared_ptr<const void> instance = nullptr) {
  WebViewResult made =
      host.open({ParentWindow::Kind::X11, 77, 2.0}, calls.settings(instance), start);
  if (auto* why = std::get_if<std::string>(&made)) {
    ADD_FAILURE() << *why;
    return nullptr;
  }
  return std::move(std::get<std::unique_ptr<WebView>>(made));
}

uint32_t view_id(Peer& peer, std::size_t opening) {
  const auto opens = peer.read(pp::Kind::Open);
  return opening < opens.size() ? opens[opening].view : 0;
}

TEST(PanelHost, GreetsOpensThenAnswersRequestsAndHandsOnTextsInOrder) {
  Peer peer;
  Starter starter{{&peer}, {}};
  PanelHost host;
  Calls calls;
  auto view = open(host, calls, starter());
  ASSERT_TRUE(view);
  const uint32_t id = view_id(peer, 0);
  ASSERT_NE(id, pp::kNoView);
  peer.hello();
  peer.request(id, 1, "/");
  peer.message(id, "set bd_level 0.5");
  peer.request(id, 2, "/throw");
  peer.message(id, "throw");
  peer.request(id, 3, "/state");
  view->resize({800, 450});
  view->pump();

  EXPECT_EQ(calls.paths, (std::vector<std::string>{"/", "/throw", "/state"}));
  EXPECT_EQ(calls.messages, (std::vector<std::string>{"set bd_level 0.5", "throw"}));
  EXPECT_TRUE(calls.failures.empty());
  const auto seen = peer.read();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].kind, pp::Kind::Hello);
  EXPECT_EQ(seen[0].number, pp::kVersion);
  EXPECT_EQ(seen[1].kind, pp::Kind::Open);
  EXPECT_EQ(seen[2].kind, pp::Kind::Resize);
  EXPECT_EQ(seen[2].number, 800u);
  EXPECT_EQ(seen[3].number, 1u);
  EXPECT_EQ(seen[3].text, "text/html|<html>");
  // A handler that throws answers an empty document.
  EXPECT_EQ(seen[4].number, 2u);
  EXPECT_EQ(seen[4].text, "text/plain|");
  EXPECT_EQ(seen[5].number, 3u);
  for (const auto& frame : seen) {
    if (frame.kind != pp::Kind::Hello) {
      EXPECT_EQ(frame.view, id);
    }
  }
}

TEST(PanelHost, DropsAFrameThatMakesNoSenseAndReadsOn) {
  Peer peer;
  Starter starter{{&peer}, {}};
  PanelHost host;
  Calls calls;
  auto view = open(host, calls, starter());
  const uint32_t id = view_id(peer, 0);
  peer.hello();
  std::string junk;
  pp::put_resize(junk, id, 1, 2);                             // the other direction's frame
  junk += std::string("\x06\0\0\0\x02", 5) + "\x01\0\0\0xy";  // a request without an id
  junk += std::string("\0\0\0\0\x63", 5);                     // unknown kind
  pp::put_message(junk, id + 100, "for a view that is not there");
  peer.write(junk);
  peer.message(id, "after");
  view->pump();
  EXPECT_EQ(calls.messages, std::vector<std::string>{"after"});
  EXPECT_TRUE(calls.failures.empty());
}

// Each case: what the peer does, and the one failure it earns.
TEST(PanelHost, FailsTheViewsOfAPeerThatBreaksTheProtocolOnce) {
  struct Case {
    const char* what;
    std::function<void(Peer&, uint32_t view)> act;
    std::string reason;
  };
  const Case cases[] = {
      {"speaks first of something else", [](Peer& p, uint32_t v) { p.message(v, "hi"); },
       "the panel program did not introduce itself"},
      {"speaks another version", [](Peer& p, uint32_t) { p.hello(9); },
       "the panel program speaks protocol version 9, this plug-in version " +
           std::to_string(pp::kVersion)},
      {"announces too long a frame",
       [](Peer& p, uint32_t) {
         p.hello();
         p.write(std::string("\x01\x00\x01\x00\x03", 5));  // 65537 bytes
       },
       "the panel program sent a frame longer than allowed"},
      {"says it failed",
       [](Peer& p, uint32_t) {
         p.hello();
         p.failed(pp::kNoView, "cannot open the X11 display :9");
       },
       "cannot open the X11 display :9"},
      {"says the view failed",
       [](Peer& p, uint32_t v) {
         p.hello();
         p.failed(v, "the parent is not an X11 window of this display");
       },
       "the parent is not an X11 window of this display"},
      {"hangs up", [](Peer& p, uint32_t) { p.hang_up(); }, "the panel program ended"},
      {"hangs up after a request",
       [](Peer& p, uint32_t v) {
         p.hello();
         p.request(v, 1, "/");
         p.hang_up();
       },
       "the panel program ended"},
  };
  for (const Case& c : cases) {
    Peer peer;
    Starter starter{{&peer}, {}};
    PanelHost host;
    Calls calls;
    auto view = open(host, calls, starter());
    c.act(peer, view_id(peer, 0));
    for (int i = 0; i < 3; ++i) view->pump();
    EXPECT_EQ(calls.failures, std::vector<std::string>{c.reason}) << c.what;
    // Quiet from now on, whatever the peer still tries to send.
    std::string late;
    pp::put_message(late, view_id(peer, 0), "late");
    if (peer.own() >= 0) send(peer.own(), late.data(), late.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    view->resize({640, 360});
    view->pump();
    EXPECT_EQ(calls.failures.size(), 1u) << c.what;
    EXPECT_FALSE(readable(view->pump_fd())) << c.what;
    EXPECT_TRUE(calls.messages.empty()) << c.what;
  }
}

// A program that writes everything, then ends its side of the stream
// without a reset: what it sent is all handled, and only then does the view
// fail, once; its descriptor goes quiet rather than staying readable at the
// end of the stream.
TEST(PanelHost, HandlesAPlainEndOfStreamAfterEverythingWasRead) {
  Peer peer;
  Starter starter{{&peer}, {}};
  PanelHost host;
  Calls calls;
  auto view = open(host, calls, starter());
  const uint32_t id = view_id(peer, 0);
  peer.hello();
  peer.request(id, 1, "/state");
  peer.message(id, "last words");
  ASSERT_EQ(shutdown(peer.own(), SHUT_WR), 0);
  EXPECT_TRUE(readable(view->pump_fd()));
  view->pump();
  view->pump();
  EXPECT_EQ(calls.paths, std::vector<std::string>{"/state"});
  EXPECT_EQ(calls.messages, std::vector<std::string>{"last words"});
  EXPECT_EQ(calls.failures, std::vector<std::string>{"the panel program ended"});
  EXPECT_FALSE(readable(view->pump_fd()));
  for (int i = 0; i < 3; ++i) view->pump();
  EXPECT_EQ(calls.failures.size(), 1u);
}

// A peer that asks and asks but never reads: the answers pile up to the
// bound, never blocking a pump, and then it is dropped.
TEST(PanelHost, FailsAPeerThatStopsReading) {
  Peer peer;
  Starter starter{{&peer}, {}};
  PanelHost host;
  Calls calls;
  calls.body.assign(256 * 1024, 'x');
  auto view = open(host, calls, starter());
  const uint32_t id = view_id(peer, 0);
  peer.hello();
  const auto start = Clock::now();
  for (uint32_t request = 1; request < 64 && calls.failures.empty(); ++request) {
    peer.request(id, request, "/assets/index.js");
    view->pump();
  }
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(calls.failures, std::vector<std::string>{"the panel program stopped reading"});
  EXPECT_GT(calls.paths.size() * calls.body.size(), PanelHost::kMaxQueuedBytes);
}

// A flood of small requests or texts, each costing the host a little: one
// pump hands on about its budget's worth, the descriptor stays readable
// while more waits, and the rest follows with the next pumps, in order.
TEST(PanelHost, BoundsEachPumpInTime) {
  for (const bool texts : {false, true}) {
    SCOPED_TRACE(texts ? "texts" : "requests");
    Peer peer;
    Starter starter{{&peer}, {}};
    PanelHost host;
    Calls calls;
    calls.cost = std::chrono::microseconds(20);
    auto view = open(host, calls, starter());
    const uint32_t id = view_id(peer, 0);
    peer.hello();
    const int room = 1024 * 1024;
    setsockopt(peer.own(), SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
    std::string flood;
    const int count = 5000;  // 100 ms of handling
    for (int i = 0; i < count; ++i) {
      if (texts) {
        pp::put_message(flood, id, "size 960 540");
      } else {
        pp::put_request(flood, id, static_cast<uint32_t>(i + 1), "/state");
      }
    }
    peer.write(flood);
    const auto start = Clock::now();
    view->pump();
    const auto took = Clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(15))
        << std::chrono::duration_cast<std::chrono::microseconds>(took).count() << " us";
    const std::size_t handled = calls.paths.size() + calls.messages.size();
    EXPECT_LT(handled, std::size_t(count));
    EXPECT_TRUE(readable(view->pump_fd()));
    for (int i = 0; i < 400 && calls.paths.size() + calls.messages.size() < count; ++i) {
      view->pump();
      if (!texts) peer.read();  // the answers are taken
    }
    EXPECT_EQ(calls.paths.size() + calls.messages.size(), std::size_t(count));
    if (!texts) {
      const auto answers = peer.read(pp::Kind::Response);
      ASSERT_EQ(answers.size(), std::size_t(count));
      for (int i = 0; i < count; ++i) ASSERT_EQ(answers[i].number, uint32_t(i + 1));
    }
    EXPECT_TRUE(calls.failures.empty());
  }
}

// Two instances' editors open in one program: it is started once, each
// view gets its own frames only, an instance's next opening names the same
// page key and another instance's another one, and closing a view tells the
// program so.
TEST(PanelHost, OpensEveryViewInOneProgramAndRoutesByView) {
  Peer peer;
  Starter starter{{&peer}, {}};
  PanelHost host;
  Calls calls_a;
  Calls calls_b;
  auto instance_a = std::make_shared<int>(1);
  auto instance_b = std::make_shared<int>(2);
  auto a = open(host, calls_a, starter(), instance_a);
  auto b = open(host, calls_b, starter(), instance_b);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(starter.starts, 1);
  EXPECT_NE(a->pump_fd(), b->pump_fd());
  const auto opens = peer.read(pp::Kind::Open);
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_NE(opens[0].view, opens[1].view);
  EXPECT_NE(opens[0].number, opens[1].number);

  peer.hello();
  peer.message(opens[1].view, "for b");
  peer.message(opens[0].view, "for a");
  peer.request(opens[1].view, 5, "/b");
  // Whichever view's pump reads the socket, each view's own pump hands on
  // its frames; the other view's descriptor becomes readable meanwhile.
  a->pump();
  EXPECT_EQ(calls_a.messages, std::vector<std::string>{"for a"});
  EXPECT_TRUE(calls_b.messages.empty());
  EXPECT_TRUE(readable(b->pump_fd()));
  b->pump();
  EXPECT_EQ(calls_b.messages, std::vector<std::string>{"for b"});
  EXPECT_EQ(calls_b.paths, std::vector<std::string>{"/b"});
  EXPECT_TRUE(calls_a.paths.empty());
  const auto answers = peer.read(pp::Kind::Response);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].view, opens[1].view);

  a.reset();
  const auto closes = peer.read(pp::Kind::Close);
  ASSERT_EQ(closes.size(), 1u);
  EXPECT_EQ(closes[0].view, opens[0].view);
  auto a_again = open(host, calls_a, starter(), instance_a);
  const auto reopened = peer.read(pp::Kind::Open);
  ASSERT_EQ(reopened.size(), 3u);
  EXPECT_EQ(reopened[2].number, opens[0].number) << "the same instance, the same page";
  EXPECT_EQ(starter.starts, 1);
  EXPECT_TRUE(calls_a.failures.empty() && calls_b.failures.empty());
}

// The program ends while two editors are open: each fails once with the
// same line, both descriptors go quiet, and the next opening starts a new
// program.
TEST(PanelHost, ACrashFailsEveryOpenViewOnceAndTheNextOpeningStartsAgain) {
  Peer first;
  Peer second;
  Starter starter{{&first, &second}, {}};
  PanelHost host;
  Calls calls_a;
  Calls calls_b;
  auto a = open(host, calls_a, starter());
  auto b = open(host, calls_b, starter());
  first.hello();
  a->pump();
  first.hang_up();
  for (int i = 0; i < 3; ++i) {
    a->pump();
    b->pump();
  }
  EXPECT_EQ(calls_a.failures, std::vector<std::string>{"the panel program ended"});
  EXPECT_EQ(calls_b.failures, std::vector<std::string>{"the panel program ended"});
  EXPECT_FALSE(readable(a->pump_fd()));
  EXPECT_FALSE(readable(b->pump_fd()));
  EXPECT_FALSE(host.has_program());

  Calls calls_c;
  auto c = open(host, calls_c, starter());
  ASSERT_TRUE(c);
  EXPECT_EQ(starter.starts, 2);
  second.hello();
  second.message(view_id(second, 0), "new");
  c->pump();
  EXPECT_EQ(calls_c.messages, std::vector<std::string>{"new"});
  EXPECT_TRUE(calls_c.failures.empty());
  a.reset();
  b.reset();
}

// A program that never says Hello is given up at the deadline, with the
// one line.
TEST(PanelHost, EndsAProgramThatDoesNotGreetInTime) {
  Peer peer;
  Starter starter{{&peer}, {}};
  HostTiming timing;
  timing.hello_deadline = std::chrono::milliseconds(50);
  PanelHost host(timing);
  Calls calls;
  auto view = open(host, calls, starter());
  view->pump();
  EXPECT_TRUE(calls.failures.empty());
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  view->pump();
  ASSERT_EQ(calls.failures.size(), 1u);
  EXPECT_EQ(calls.failures[0].rfind("the panel program did not start within", 0), 0u)
      << calls.failures[0];
}

// A real child plays the program: it never reads and never ends by itself.
pid_t stubborn_child(int socket) {
  const pid_t pid = fork();
  if (pid == 0) {
    for (;;) pause();
  }
  close(socket);
  return pid;
}

bool alive(pid_t pid) {
  return kill(pid, 0) == 0;
}

// Closing returns at once even where the program does not read; the
// process is ended and reaped later, by pumps and openings, and never waited
// for. A program that said Leaving is left once its views close, and the
// next opening starts a new one.
TEST(PanelHost, ClosesAtOnceAndReapsLater) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
  const pid_t child = stubborn_child(ends[1]);
  HostTiming timing;
  timing.leave_grace = std::chrono::milliseconds(100);
  PanelHost host(timing);
  int starts = 0;
  auto start = [&](const WebViewSettings&) -> ProgramStart {
    ++starts;
    return StartedProgram{ends[0], child};
  };
  Calls calls;
  auto view = open(host, calls, start);
  ASSERT_TRUE(view);
  // The program's end says nothing, has seen the Open and leaves.
  const auto before = Clock::now();
  view.reset();
  EXPECT_LT(Clock::now() - before, std::chrono::milliseconds(5));
  EXPECT_TRUE(alive(child));
  EXPECT_EQ(host.unreaped(), 1u);
  (void)starts;
  // A failing program is killed at once, and reaped by a later pump.
  Peer next;
  Starter starter{{&next}, {}};
  kill(child, SIGKILL);
  siginfo_t info{};
  ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
  auto other = open(host, calls, starter());
  EXPECT_EQ(starter.starts, 1) << "the next opening went to the program that ended";
  ASSERT_TRUE(other);
  for (int i = 0; i < 200 && host.unreaped() > 0; ++i) {
    other->pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(host.unreaped(), 0u);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, WNOHANG), -1) << "the child was left for someone else";
}

// A program that said Leaving while no view was open has its socket closed
// and is left to end; the next opening starts a new one.
TEST(PanelHost, StartsANewProgramAfterTheOldOneSaidLeaving) {
  Peer first;
  Peer second;
  Starter starter{{&first, &second}, {}};
  PanelHost host;
  Calls calls;
  auto view = open(host, calls, starter());
  first.hello();
  view->pump();
  view.reset();
  std::string leaving;
  pp::put_leaving(leaving);
  first.write(leaving);
  auto next = open(host, calls, starter());
  ASSERT_TRUE(next);
  EXPECT_EQ(starter.starts, 2);
  // The old program's socket was closed: it reads the end of the stream.
  first.read();
  char byte = 0;
  EXPECT_EQ(recv(first.own(), &byte, 1, MSG_DONTWAIT), 0);
  EXPECT_EQ(second.read(pp::Kind::Open).size(), 1u);
  EXPECT_TRUE(calls.failures.empty());
}

// An Open that crossed the program's Leaving keeps its view on that
// program, which serves it to the end; later openings go to a new program,
// and the old one's socket closes with its last view.
TEST(PanelHost, AViewOpenWhenTheProgramSaidLeavingStaysWithIt) {
  Peer first;
  Peer second;
  Starter starter{{&first, &second}, {}};
  PanelHost host;
  Calls calls;
  auto view = open(host, calls, starter());
  const uint32_t id = view_id(first, 0);
  first.hello();
  std::string leaving;
  pp::put_leaving(leaving);
  first.write(leaving);
  view->pump();
  Calls later_calls;
  auto later = open(host, later_calls, starter());
  EXPECT_EQ(starter.starts, 2);
  first.message(id, "still served");
  view->pump();
  EXPECT_EQ(calls.messages, std::vector<std::string>{"still served"});
  EXPECT_TRUE(calls.failures.empty());
  first.read();
  view.reset();
  char byte = 0;
  first.read();
  EXPECT_EQ(recv(first.own(), &byte, 1, MSG_DONTWAIT), 0) << "the old program's socket is open";
  EXPECT_TRUE(later_calls.failures.empty());
}

// The descriptor that came with the next StateBlock frame the peer reads
// (the frames before it are read too), or -1.
int received_block(int socket, uint32_t& view) {
  pp::FrameReader reader(pp::kMaxBodyToPanel);
  int received = -1;
  for (int round = 0; round < 64; ++round) {
    char bytes[4096];
    iovec into{bytes, sizeof bytes};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &into;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(socket, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (got <= 0) break;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_type == SCM_RIGHTS) std::memcpy(&received, CMSG_DATA(c), sizeof received);
    }
    reader.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
    while (const auto frame = reader.next()) {
      if (frame->kind == pp::Kind::StateBlock) {
        view = pp::view_of(*frame).value_or(0);
        return received;
      }
    }
  }
  if (received >= 0) close(received);
  return -1;
}

// The instance's state block goes with each opening as a StateBlock frame
// naming the view, its descriptor attached; the view's pumps publish the
// document into it. A later opening of the same instance hands over the
// same block, and its change numbers go on from the earlier opening's, so a
// page kept from then takes the new opening's first document.
TEST(PanelHost, HandsTheInstancesStateBlockToEachOpening) {
  Peer peer;
  Starter starter{{&peer}, {}};
  PanelHost host;
  Calls calls;
  auto instance = std::make_shared<int>(3);
  int documents = 0;
  auto settings = [&] {
    WebViewSettings s = calls.settings(instance);
    s.state_update = [&documents, text = std::string()]() mutable -> std::optional<PublishedState> {
      if (documents % 2 == 1) return std::nullopt;
      text = "{\"n\":" + std::to_string(++documents) + "}";
      return PublishedState{text, 1};
    };
    return s;
  };
  auto open_one = [&] {
    WebViewResult made = host.open({ParentWindow::Kind::X11, 77}, settings(), starter());
    return std::move(std::get<std::unique_ptr<WebView>>(made));
  };
  auto view = open_one();
  uint32_t named = 0;
  const int first_fd = received_block(peer.own(), named);
  ASSERT_GE(first_fd, 0);
  EXPECT_NE(named, pp::kNoView);
  struct stat first_file {};
  ASSERT_EQ(fstat(first_fd, &first_file), 0);
  auto reader = state_block::Reader::open(first_fd);
  ASSERT_TRUE(reader);
  peer.hello();
  view->pump();
  EXPECT_EQ(reader->change(), 1u);
  ASSERT_TRUE(reader->read());
  EXPECT_EQ(reader->read()->text, "{\"n\":1}");

  view.reset();
  documents = 0;
  auto again = open_one();
  const int second_fd = received_block(peer.own(), named);
  ASSERT_GE(second_fd, 0);
  struct stat second_file {};
  ASSERT_EQ(fstat(second_fd, &second_file), 0);
  close(second_fd);
  EXPECT_EQ(second_file.st_ino, first_file.st_ino) << "a new block for the same instance";
  again->pump();
  EXPECT_EQ(reader->change(), 2u) << "the change number went back";
  EXPECT_EQ(reader->read()->text, "{\"n\":1}");
  EXPECT_TRUE(calls.failures.empty());
}

// A host that closes the view's registered descriptor and reuses the
// number: the view works on from its timer, reports no descriptor, and
// neither replaces nor closes what is now the host's.
TEST(PanelHost, NeverTouchesADescriptorNumberTheHostClosed) {
  Peer peer;
  Starter starter{{&peer}, {}};
  PanelHost host;
  Calls calls;
  auto view = open(host, calls, starter());
  const uint32_t id = view_id(peer, 0);
  peer.hello();
  view->pump();
  const int number = view->pump_fd();
  ASSERT_GE(number, 0);
  ASSERT_EQ(close(number), 0);
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_CLOEXEC), 0);
  int hosts = pipe_ends[0] == number ? pipe_ends[0] : pipe_ends[1];
  if (hosts != number) {
    ASSERT_EQ(dup2(pipe_ends[0], number), number);
    hosts = number;
  }
  struct stat was {};
  ASSERT_EQ(fstat(hosts, &was), 0);

  peer.message(id, "still heard");
  view->pump();
  EXPECT_EQ(calls.messages, std::vector<std::string>{"still heard"});
  EXPECT_EQ(view->pump_fd(), -1);
  peer.hang_up();
  for (int i = 0; i < 3; ++i) view->pump();
  EXPECT_EQ(calls.failures, std::vector<std::string>{"the panel program ended"});
  view.reset();
  struct stat now {};
  ASSERT_EQ(fstat(hosts, &now), 0) << "the host's descriptor was closed";
  EXPECT_EQ(now.st_ino, was.st_ino);
  EXPECT_EQ(now.st_dev, was.st_dev);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
  if (hosts != pipe_ends[0] && hosts != pipe_ends[1]) close(hosts);
}

}  // namespace
}  // namespace zumbak::testing
