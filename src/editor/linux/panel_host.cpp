/*
 * Shares one child process among several web views over a single socket and sorts its traffic into
 * per-view inboxes. An opening queues its frames on the current program, starting one when there
 * is none. Later pumps flush the queue, read the socket and route what came; a view then collects
 * its inbox and, last, its failure. The private helpers take no lock and count on the caller
 * holding mutex_. A program moves one way: current, perhaps leaving while views remain, then
 * ended, with its socket closed and its pid passed to the list reap() works through.
 */
#include "editor/linux/panel_host.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "editor/linux/panel_view.h"

namespace zumbak::linux_view {

namespace pp = panel_protocol;
using Clock = std::chrono::steady_clock;

// Views and the owner hold this by shared_ptr, while its map points back with raw pointers, so
// there is no ownership cycle. A ViewLink must therefore stay alive until close() has erased its
// entry.
struct ProgramLink {
  int socket = -1;
  pid_t pid = 0;
  Clock::time_point started;
  pp::FrameReader reader{pp::kMaxBodyToPlugin};
  std::string queued;                   // frames not yet written
  std::map<uint32_t, ViewLink*> views;  // the open ones
  bool greeted = false;                 // its Hello arrived
  bool leaving = false;                 // it said Leaving
  bool ended = false;                   // socket closed, process handed to reaping
};

namespace {

// Whether a view holds more than its share of unhandled frames.
bool backlogged(const ProgramLink& program) {
  // One slow view is enough to hold up the reading for the others, because they share the socket.
  // Exactly 1 MiB waiting is still within the limit.
  return std::any_of(program.views.begin(), program.views.end(), [](const auto& entry) {
    return entry.second->inbox_bytes > PanelHost::kMaxBacklog;
  });
}

// Whole seconds read as seconds and the rest stays in milliseconds: 10000 gives "10 s", 1500 gives
// "1500 ms".
std::string duration_text(std::chrono::milliseconds time) {
  if (time.count() % 1000 == 0) return std::to_string(time.count() / 1000) + " s";
  return std::to_string(time.count()) + " ms";
}

}  // namespace

PanelHost::PanelHost(HostTiming timing) : timing_(timing) {}

PanelHost::~PanelHost() {
  // The module is going: every program is told, its socket closed, and what
  // has not left within a short while is killed. Only here is anything
  // waited for.
  const std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<ProgramLink>> all = leaving_;
  if (current_) all.push_back(current_);
  // flush() may itself end the program when the socket is broken; retire() then finds it ended and
  // does nothing, so the pid is handed over once.
  for (const auto& program : all) {
    if (program->ended) continue;
    std::string quit;
    pp::put_quit(quit);
    program->queued += quit;
    flush(*program);
    retire(*program, false);
  }
  // Polls every 2 ms for up to 200 ms, so a program that quits promptly is collected without being
  // killed.
  const auto until = Clock::now() + std::chrono::milliseconds(200);
  while (!ended_.empty() && Clock::now() < until) {
    reap();
    if (!ended_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (const Ended& process : ended_) {
    kill(process.pid, SIGKILL);
    int status = 0;
    // This wait blocks, which is bounded in practice by the SIGKILL before it. Only an interrupted
    // call is repeated; an error such as ECHILD ends the loop.
    while (waitpid(process.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

PanelHost& PanelHost::shared() {
  // Built on the first call and destroyed with the module's statics, which is when the destructor
  // above ends the programs.
  static PanelHost host;
  return host;
}

std::size_t PanelHost::unreaped() const {
  const std::lock_guard lock(mutex_);
  // No process is counted twice: retire() zeroes the link's pid as it adds the entry to ended_,
  // and route() moves a program from current_ to leaving_ rather than keeping it in both.
  std::size_t count = ended_.size();
  if (current_ && current_->pid > 0) ++count;
  for (const auto& program : leaving_) count += program->pid > 0 && !program->ended ? 1 : 0;
  return count;
}

bool PanelHost::has_program() const {
  const std::lock_guard lock(mutex_);
  return current_ != nullptr;
}

std::pair<uint32_t, std::shared_ptr<InstanceLink>> PanelHost::instance_of(
    const std::shared_ptr<const void>& identity) {
  std::erase_if(instances_, [](const Known& known) { return known.identity.expired(); });
  if (identity) {
    for (const Known& known : instances_) {
      // Neither ordering before the other means both share one control block, hence the same
      // owner. This compares a weak_ptr without locking it, and works even where the stored
      // pointers differ.
      if (!known.identity.owner_before(identity) && !identity.owner_before(known.identity)) {
        return {known.key, known.link};
      }
    }
  }
  const uint32_t key = next_key_++;
  auto link = std::make_shared<InstanceLink>();
  // Without an identity nothing is remembered, so such an opening gets a fresh key and can never
  // match a page kept from an earlier one.
  if (identity) instances_.push_back({identity, key, link});
  return {key, link};
}

bool PanelHost::send_block(ProgramLink& program, uint32_t view, int descriptor) {
  // This frame bypasses the queue, so the queue has to be empty: with half a frame still waiting
  // there, these bytes would land in the middle of it.
  if (program.ended || !program.queued.empty()) return false;
  std::string frame;
  pp::put_state_block(frame, view);
  iovec bytes{frame.data(), frame.size()};
  // The kernel reads a cmsghdr at the start of this buffer, so it needs that type's alignment,
  // which a plain char array does not promise.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &bytes;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* rights = CMSG_FIRSTHDR(&message);
  rights->cmsg_level = SOL_SOCKET;
  rights->cmsg_type = SCM_RIGHTS;
  rights->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(rights), &descriptor, sizeof(int));
  ssize_t sent = -1;
  do {
    sent = sendmsg(program.socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  // A socket that broke is found by the next pump.
  if (sent <= 0) return false;
  // The descriptor went with the first byte; the rest follows as usual.
  program.queued.append(frame, static_cast<std::size_t>(sent));
  return true;
}

WebViewResult PanelHost::open(ParentWindow parent, WebViewSettings settings,
                              const ProgramStarter& start) {
  const std::lock_guard lock(mutex_);
  reap();
  // What the program said meanwhile (it may have left) decides where the
  // view goes.
  if (current_) pump_program(current_);
  if (!current_) {
    // Runs with mutex_ held, so two openings at once cannot each start a program. The starter must
    // not call back into this owner, since the mutex is not recursive. If it fails, current_ stays
    // null and the next opening tries again.
    ProgramStart started = start(settings);
    if (auto* why = std::get_if<std::string>(&started)) return std::move(*why);
    const StartedProgram program = std::get<StartedProgram>(started);
    current_ = std::make_shared<ProgramLink>();
    current_->socket = program.socket;
    current_->pid = program.pid;
    current_->started = Clock::now();
    const int flags = fcntl(program.socket, F_GETFL);
    if (flags != -1) fcntl(program.socket, F_SETFL, flags | O_NONBLOCK);
    // Queued before any view's Open, because the program takes nothing else until it has had a
    // Hello.
    pp::put_hello(current_->queued);
  }
  auto link = std::make_shared<ViewLink>();
  link->id = next_view_++;
  // Keeps the id that stands for no view from being handed out when the counter comes round.
  if (next_view_ == pp::kNoView) next_view_ = 1;
  link->program = current_;
  // Non-blocking, so that exchange() can read it even when no wake is pending.
  link->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  link->epoll = epoll_create1(EPOLL_CLOEXEC);
  epoll_event event{};
  event.events = EPOLLIN;
  const bool watched = link->wake >= 0 && link->epoll >= 0 &&
                       epoll_ctl(link->epoll, EPOLL_CTL_ADD, link->wake, &event) == 0 &&
                       epoll_ctl(link->epoll, EPOLL_CTL_ADD, current_->socket, &event) == 0;
  if (!watched) {
    // The text is built before the descriptors are closed, as close() may change errno. The
    // program stays current and can still take the next opening.
    const std::string why = std::string("cannot watch the panel program: ") + std::strerror(errno);
    if (link->wake >= 0) ::close(link->wake);
    if (link->epoll >= 0) ::close(link->epoll);
    return why;
  }
  auto [key, instance] = instance_of(settings.instance);
  link->instance = instance;
  pp::Open open{};
  open.view = link->id;
  open.key = key;
  open.parent = parent.handle;
  open.width = settings.bounds.width;
  open.height = settings.bounds.height;
  open.thousandths = pp::thousandths_of(parent.scale);
  open.visible = true;
  // Open has to arrive ahead of the StateBlock frame: the program closes a descriptor that comes
  // for a view it does not know.
  pp::put_open(current_->queued, open);
  current_->views[link->id] = link.get();
  flush(*current_);
  // The page reads its state from the instance's block; without one (no
  // memfd here, or no room to send it now) it asks for "state" instead.
  if (settings.state_update && !instance->block) instance->block = state_block::Writer::create();
  if (instance->block && send_block(*current_, link->id, instance->block->descriptor())) {
    // Numbers in the block carry on from the previous opening. If 40 was the last one written, the
    // base becomes 40 and this opening's change 1 counts as 41.
    instance->change_base = instance->last_change;
    instance->publisher = link->id;
  }
  return std::unique_ptr<WebView>(new PanelView(*this, std::move(link), std::move(settings)));
}

void PanelHost::tend() {
  const std::lock_guard lock(mutex_);
  reap();
  if (current_) pump_program(current_);
}

void PanelHost::exchange(ViewLink& view, std::string& outgoing, std::deque<QueuedFrame>& frames,
                         std::optional<std::string>& failure) {
  const std::lock_guard lock(mutex_);
  reap();
  ProgramLink& program = *view.program;
  // Frames of a view that has closed, or whose program has ended, are dropped; outgoing is emptied
  // either way, so the caller never sends them twice.
  if (!outgoing.empty() && !program.ended && program.views.count(view.id) != 0) {
    program.queued += outgoing;
  }
  outgoing.clear();
  pump_program(view.program);
  // A view on a leaving program also moves the newer program along, including its Hello deadline.
  if (current_ && current_ != view.program) pump_program(current_);
  frames.swap(view.inbox);
  view.inbox.clear();
  view.inbox_bytes = 0;
  uint64_t count = 0;
  if (view.wake >= 0) {
    // One read sets the counter back to zero, however many wakes were added. The inbox was emptied
    // under the same lock, so no wake for a later frame is lost.
    [[maybe_unused]] const ssize_t got = read(view.wake, &count, sizeof count);
  }
  if (!view.failure || view.failure_taken) return;
  // Wakes the view again so that another pump follows and finds the failure once its inbox is
  // empty.
  if (!frames.empty()) return wake(view);  // the failure comes after them
  view.failure_taken = true;
  failure = view.failure;
  // From now on the view's descriptor is never readable.
  if (!program.ended) epoll_ctl(view.epoll, EPOLL_CTL_DEL, program.socket, nullptr);
}

void PanelHost::give_back(ViewLink& view, std::deque<QueuedFrame>& frames) {
  if (frames.empty()) return;
  const std::lock_guard lock(mutex_);
  // Walking backwards while pushing to the front keeps the order: with A, B returned and C
  // waiting, B goes in first, then A, giving A, B, C. The size is added before the move empties
  // the body.
  for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
    view.inbox_bytes += frame->body.size();
    view.inbox.push_front(std::move(*frame));
  }
  frames.clear();
  wake(view);
}

void PanelHost::send(ViewLink& view, const std::string& frame) {
  const std::lock_guard lock(mutex_);
  ProgramLink& program = *view.program;
  if (program.ended || program.views.count(view.id) == 0) return;
  program.queued += frame;
  flush(program);
}

void PanelHost::close(ViewLink& view) {
  const std::lock_guard lock(mutex_);
  ProgramLink& program = *view.program;
  // With the entry gone, route() drops frames still on their way to this view. On an ended program
  // the entry is erased too, but no Close is sent.
  if (program.views.erase(view.id) != 0 && !program.ended) {
    pp::put_close(program.queued, view.id);
    flush(program);
  }
  // A program that said Leaving ends with its last view.
  if (program.leaving && program.views.empty() && !program.ended) retire(program, false);
  // An ended program can stay in leaving_ until some view closes; the views' own references keep
  // its link alive for as long as they need it.
  std::erase_if(leaving_, [](const auto& p) { return p->ended; });
  reap();
}

void PanelHost::pump_program(std::shared_ptr<ProgramLink> held) {
  // Held here: retiring it below may drop the owner's reference.
  ProgramLink& program = *held;
  if (program.ended) return;
  flush(program);
  if (!program.ended) read_program(program);
  if (!program.ended) flush(program);
  // Checked after the reading, so a Hello that was already waiting in the socket still counts even
  // if this pump came late.
  if (!program.ended && !program.greeted &&
      Clock::now() - program.started > timing_.hello_deadline) {
    fail_program(program,
                 "the panel program did not start within " + duration_text(timing_.hello_deadline));
  }
}

void PanelHost::read_program(ProgramLink& program) {
  // Unread bytes stay in the socket, which in time holds back the program's writes. The check is
  // made once per pump, so an inbox can pass the limit by what that pump brings in.
  if (backlogged(program)) return;
  char chunk[16 * 1024];
  // Stops at 256 KiB, which is 16 full chunks of 16 KiB, so a busy program cannot hold the lock
  // and the calling thread for long.
  for (std::size_t taken = 0; taken < kMaxReadPerPump && !program.ended;) {
    const ssize_t got = recv(program.socket, chunk, sizeof chunk, MSG_DONTWAIT);
    // A program that ends before reading everything resets the connection.
    if (got == 0 || (got < 0 && errno == ECONNRESET)) {
      if (program.views.empty()) return retire(program, false);
      return fail_program(program, "the panel program ended");
    }
    if (got < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      return fail_program(program, std::string("the connection to the panel program broke: ") +
                                       std::strerror(errno));
    }
    taken += static_cast<std::size_t>(got);
    program.reader.feed(std::string_view(chunk, static_cast<std::size_t>(got)));
    // A single chunk may hold several frames or only part of one; the reader keeps an unfinished
    // frame for the next recv. Routing may end the program, hence the check on each round.
    while (!program.ended) {
      const std::optional<pp::Frame> frame = program.reader.next();
      if (!frame) break;
      route(program, *frame);
    }
    if (program.reader.broken()) {
      return fail_program(program, "the panel program sent a frame longer than allowed");
    }
  }
}

void PanelHost::route(ProgramLink& program, const pp::Frame& frame) {
  if (!program.greeted) {
    const std::optional<pp::Decoded> decoded = pp::decode(frame);
    const auto* hello = decoded ? std::get_if<pp::Hello>(&*decoded) : nullptr;
    if (hello == nullptr)
      return fail_program(program, "the panel program did not introduce itself");
    if (hello->version != pp::kVersion) {
      return fail_program(program, "the panel program speaks protocol version " +
                                       std::to_string(hello->version) + ", this plug-in version " +
                                       std::to_string(pp::kVersion));
    }
    program.greeted = true;
    return;
  }
  if (frame.kind == pp::Kind::Leaving) {
    if (program.leaving) return;
    program.leaving = true;
    if (current_.get() == &program) {
      // Stored in leaving_ before current_ lets go. With no view left there is nobody to wait for,
      // and the program is retired below instead.
      if (!program.views.empty()) leaving_.push_back(current_);
      current_.reset();
    }
    if (program.views.empty()) retire(program, false);
    return;
  }
  const std::optional<uint32_t> view_id = pp::view_of(frame);
  if (!view_id) return;  // malformed, or not for a view: dropped alone
  if (frame.kind == pp::Kind::Failed && *view_id == pp::kNoView) {
    const std::string_view reason = frame.body.substr(4);
    return fail_program(program, reason.empty() ? "the panel program failed" : reason);
  }
  const auto found = program.views.find(*view_id);
  if (found == program.views.end()) return;  // a view that closed meanwhile
  ViewLink& view = *found->second;
  // Nothing is queued behind a failure, so it stays the last thing the view receives.
  if (view.failure) return;
  if (frame.kind == pp::Kind::Failed) {
    const std::string_view reason = frame.body.substr(4);
    view.failure = reason.empty() ? "the panel program failed" : std::string(reason);
  } else {
    view.inbox.push_back(QueuedFrame{frame.kind, std::string(frame.body)});
    view.inbox_bytes += frame.body.size();
  }
  wake(view);
}

void PanelHost::flush(ProgramLink& program) {
  if (program.ended) return;
  std::size_t written = 0;
  while (written < program.queued.size()) {
    const ssize_t sent = ::send(program.socket, program.queued.data() + written,
                                program.queued.size() - written, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      program.queued.clear();
      if (program.views.empty()) return retire(program, false);
      return fail_program(program, "the panel program ended");
    }
    written += static_cast<std::size_t>(sent);
  }
  // Only the part the socket took is removed: with 100 bytes queued and 60 accepted, 40 stay for
  // the next flush. The size limit below therefore measures what the program has not taken.
  program.queued.erase(0, written);
  if (program.queued.size() > kMaxQueuedBytes) {
    fail_program(program, "the panel program stopped reading");
  }
}

void PanelHost::fail_program(ProgramLink& program, std::string_view reason) {
  if (program.ended) return;
  for (auto& [id, view] : program.views) {
    // A view that already failed for its own reason keeps it. The entries stay in the map until
    // the views close.
    if (!view->failure) view->failure = std::string(reason);
    wake(*view);
  }
  retire(program, true);
}

void PanelHost::retire(ProgramLink& program, bool kill_now) {
  // Makes a second call harmless, which matters because several paths can end the same program
  // within one pump.
  if (program.ended) return;
  program.ended = true;
  program.queued.clear();
  // Closing the socket also takes it out of every view's descriptor.
  ::close(program.socket);
  program.socket = -1;
  if (current_.get() == &program) current_.reset();
  // A pid of 0 means there is no process to end, and kill(0, ...) would signal the caller's whole
  // process group.
  if (program.pid > 0) {
    if (kill_now) kill(program.pid, SIGKILL);
    // Passing kill_now as the killed flag keeps reap() from sending SIGKILL again; otherwise it
    // does so once the grace time, 3 s by default, has passed.
    ended_.push_back({program.pid, Clock::now() + timing_.leave_grace, kill_now});
    program.pid = 0;
  }
}

void PanelHost::reap() {
  const auto now = Clock::now();
  std::erase_if(ended_, [now](Ended& process) {
    int status = 0;
    // Returns 0 while the process still runs. Asking before the kill below means a process that
    // has gone is dropped from the list, not signalled.
    const pid_t got = waitpid(process.pid, &status, WNOHANG);
    // ECHILD: the host reaps its children itself and already took this one.
    if (got == process.pid || (got < 0 && errno == ECHILD)) return true;
    if (!process.killed && now >= process.kill_at) {
      kill(process.pid, SIGKILL);
      process.killed = true;
    }
    return false;
  });
}

void PanelHost::wake(ViewLink& view) {
  const uint64_t one = 1;
  if (view.wake >= 0) {
    // Wakes add up in the counter and are cleared by one read. A write refused because the counter
    // is full loses nothing, since the descriptor is readable then anyway.
    [[maybe_unused]] const ssize_t sent = write(view.wake, &one, sizeof one);
  }
}

}  // namespace zumbak::linux_view
