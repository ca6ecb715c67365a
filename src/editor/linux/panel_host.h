#pragma once
// The plug-in's side of its panel program, one per module in the host's
// process: the first editor that opens starts the program, every later one
// opens as another view of it, over the same socket. The host keeps no
// program of its own: each editor is its own `PanelView` (panel_view.h),
// and this owner routes what the program sends to the view it names,
// writes through one bounded queue, and notices a program that ends,
// breaks the protocol, stops reading or never says Hello (within
// `hello_deadline`). Whatever arrives is untrusted: frames are bounded and
// checked (panel_protocol.h).
//
// Ending: a program that fails makes each of its open views fail once (the
// view's pump calls its failure handler), its socket is closed and the
// process killed; the next opening starts a new program. The program itself
// ends some seconds after its last page was dropped, saying Leaving first:
// the owner then starts the next opening on a new program, and closes the
// old one's socket once its last view closed. Nothing here ever waits: an
// ended process is reaped (waitpid on its own pid, WNOHANG) by a later pump,
// opening or close, and killed if it has not gone a few seconds after its
// socket was closed. Only unloading the module waits, briefly, for what is
// still running.
//
// Threads: any thread, one call at a time per view; the owner's state is
// under its own mutex, which is never held while a handler runs or the host
// is called.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "editor/linux/panel_protocol.h"
#include "editor/linux/state_block.h"
#include "editor/web_view.h"

namespace zumbak::linux_view {

// A program just started: the plug-in's end of its socket and its process
// (0 where a test plays the program).
struct StartedProgram {
  int socket = -1;
  pid_t pid = 0;
};
using ProgramStart = std::variant<StartedProgram, std::string>;
// Starts a program for views with these settings (the scheme and start
// address are the same for all of them), or says why it cannot.
using ProgramStarter = std::function<ProgramStart(const WebViewSettings&)>;

struct HostTiming {
  // A program that has not said Hello by then is ended.
  std::chrono::milliseconds hello_deadline{10'000};
  // How long one pump of a view may spend on what the program sent; the
  // rest waits for the next pump.
  std::chrono::microseconds pump_budget{2'000};
  // How long an ended program may take to leave after its socket was
  // closed before it is killed.
  std::chrono::milliseconds leave_grace{3'000};
};

class PanelHost;
struct ProgramLink;

// A frame the program sent for one view, waiting for that view's pump.
struct QueuedFrame {
  panel_protocol::Kind kind;
  std::string body;
};

// What every opening of one plug-in instance shares: the state block its
// page reads (state_block.h), made at the first opening and kept while the
// instance lives, so that a page the program kept goes on reading the block
// it took first; the numbers written into it carry on across openings.
// Only the view named by `publisher` (the latest opening that handed the
// block over) writes it, from its pump.
struct InstanceLink {
  std::optional<state_block::Writer> block;
  std::atomic<uint32_t> publisher{0};
  uint64_t heard = 0;            // the page's texts handled, all openings
  uint64_t heard_published = 0;  // as last written
  uint64_t change_base = 0;      // added to the opening's change numbers
  uint64_t last_change = 0;      // as last written
};

// One view's place in the owner, shared by the owner and the view; under
// the owner's mutex.
struct ViewLink {
  uint32_t id = 0;
  std::shared_ptr<ProgramLink> program;
  std::shared_ptr<InstanceLink> instance;
  std::deque<QueuedFrame> inbox;
  std::size_t inbox_bytes = 0;
  std::optional<std::string> failure;  // set once, handed to the view once
  bool failure_taken = false;
  int wake = -1;   // an eventfd, readable while the view has work
  int epoll = -1;  // the view's descriptor: its wake and the program's socket
};

class PanelHost {
 public:
  static constexpr std::size_t kMaxQueuedBytes = 4 * 1024 * 1024;
  static constexpr std::size_t kMaxReadPerPump = 256 * 1024;
  // A view that leaves this much unhandled stops the reading until it
  // catches up.
  static constexpr std::size_t kMaxBacklog = 1024 * 1024;

  explicit PanelHost(HostTiming timing = {});
  ~PanelHost();
  PanelHost(const PanelHost&) = delete;
  PanelHost& operator=(const PanelHost&) = delete;

  // The module's own.
  static PanelHost& shared();

  // A view in the running program, or in one `start` starts; or why not.
  WebViewResult open(ParentWindow parent, WebViewSettings settings, const ProgramStarter& start);

  // Processes that were started and are not reaped yet (for tests).
  std::size_t unreaped() const;
  // Whether a program takes the next opening (for tests).
  bool has_program() const;

  // For PanelView: each takes the owner's mutex.
  // Writes `outgoing` (the view's frames), does the program's reading and
  // writing, and hands the view what waits for it: its frames, then, once
  // they are all taken, its failure.
  void exchange(ViewLink& view, std::string& outgoing, std::deque<QueuedFrame>& frames,
                std::optional<std::string>& failure);
  // What a view that failed still does on its pumps: ends and reaps what
  // is due.
  void tend();
  // Puts back frames a pump had no time for, ahead of newer ones.
  void give_back(ViewLink& view, std::deque<QueuedFrame>& frames);
  // Writes one frame of the view's (from a resize, a scale, a visibility).
  void send(ViewLink& view, const std::string& frame);
  // The view closes: its page is kept for the next opening, it takes no
  // more frames. Returns at once.
  void close(ViewLink& view);
  const HostTiming& timing() const { return timing_; }

 private:
  struct Ended {
    pid_t pid;
    std::chrono::steady_clock::time_point kill_at;
    bool killed;
  };
  void pump_program(std::shared_ptr<ProgramLink> program);
  void read_program(ProgramLink& program);
  void route(ProgramLink& program, const panel_protocol::Frame& frame);
  void flush(ProgramLink& program);
  void fail_program(ProgramLink& program, std::string_view reason);
  // Closes the socket and leaves the process to end (or be killed).
  void retire(ProgramLink& program, bool kill_now);
  void reap();
  // The page key and shared state of an instance (a new one for none).
  std::pair<uint32_t, std::shared_ptr<InstanceLink>> instance_of(
      const std::shared_ptr<const void>& identity);
  // Sends the view's StateBlock frame with `descriptor` attached; false
  // when it cannot go now, whole and first in the queue.
  bool send_block(ProgramLink& program, uint32_t view, int descriptor);
  static void wake(ViewLink& view);

  HostTiming timing_;
  mutable std::mutex mutex_;
  std::shared_ptr<ProgramLink> current_;               // takes the next opening
  std::vector<std::shared_ptr<ProgramLink>> leaving_;  // said Leaving, views still open
  std::vector<Ended> ended_;
  struct Known {
    std::weak_ptr<const void> identity;
    uint32_t key;
    std::shared_ptr<InstanceLink> link;
  };
  std::vector<Known> instances_;
  uint32_t next_view_ = 1;
  uint32_t next_key_ = 1;
};

}  // namespace zumbak::linux_view
