#include "render/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <vector>

namespace zumbak::render {
namespace {

std::string folder_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a newly created file gets: 0666 less the umask.
mode_t creation_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A name may have this many bytes; the temporary name adds "." before it and
// ".XXXXXX" after it.
constexpr std::size_t kNameMax = NAME_MAX;
constexpr std::size_t kTemporaryExtra = 8;

// The temporary files being written, for the signal handler: a run has at
// most two pending at once (the MIDI file waits while the WAV renders).
// A slot's path is written before its flag is set, and its flag cleared
// before the path is used again.
constexpr int kSignalSlots = 4;
char g_signal_paths[kSignalSlots][PATH_MAX];
volatile std::sig_atomic_t g_signal_path_set[kSignalSlots] = {};

// The signals that end the process by default and that a user, a shell or
// the system may send during a render, with the line each one leaves.
struct Ending {
  int signal;
  const char* line;
};
constexpr Ending kEndings[] = {
    {SIGHUP, "zumbak-render: stopped by SIGHUP\n"},
    {SIGINT, "zumbak-render: stopped by SIGINT\n"},
    {SIGQUIT, "zumbak-render: stopped by SIGQUIT\n"},
    {SIGTERM, "zumbak-render: stopped by SIGTERM\n"},
    {SIGPIPE, "zumbak-render: stopped by SIGPIPE\n"},
    {SIGUSR1, "zumbak-render: stopped by SIGUSR1\n"},
    {SIGUSR2, "zumbak-render: stopped by SIGUSR2\n"},
    {SIGALRM, "zumbak-render: stopped by SIGALRM\n"},
    {SIGVTALRM, "zumbak-render: stopped by SIGVTALRM\n"},
    {SIGPROF, "zumbak-render: stopped by SIGPROF\n"},
    {SIGXCPU, "zumbak-render: stopped by SIGXCPU\n"},
};

// Removes the temporary file, says so in one line and lets the signal end
// the process as it would have (it is blocked here, so it lands on return).
extern "C" void remove_and_reraise(int signal) {
  for (int k = 0; k < kSignalSlots; ++k) {
    if (g_signal_path_set[k]) ::unlink(g_signal_paths[k]);
  }
  for (const Ending& e : kEndings) {
    if (e.signal != signal) continue;
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, e.line, std::strlen(e.line));
  }
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

bool inherited_as_ignored(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The slot now watched for `path`, or -1 when none is free or the path is
// too long for one.
int watch_for_signals(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int k = 0; k < kSignalSlots; ++k) {
    if (g_signal_path_set[k]) continue;
    std::memcpy(g_signal_paths[k], path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g_signal_path_set[k] = 1;
    return k;
  }
  return -1;
}

void stop_watching(int& slot) {
  if (slot >= 0) g_signal_path_set[slot] = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot = -1;
}

}  // namespace

void PendingFile::remove_on_signals() {
  struct sigaction action {};
  action.sa_handler = &remove_and_reraise;
  sigemptyset(&action.sa_mask);
  for (const Ending& e : kEndings) sigaddset(&action.sa_mask, e.signal);
  for (const Ending& e : kEndings) {
    if (!inherited_as_ignored(e.signal)) ::sigaction(e.signal, &action, nullptr);
  }
  // Past a file-size limit a write then fails with EFBIG, which is reported
  // and cleaned up like any other write error, instead of the signal ending
  // the process with the temporary file left behind.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

PendingFile::PendingFile(std::string target) : target_(std::move(target)) {
  // An existing target keeps its permissions; a folder is refused before
  // anything is written.
  mode_t mode = creation_mode();
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) fail("cannot write", EISDIR);
    mode = existing.st_mode & 0777;
  } else if (errno != ENOENT) {
    fail("cannot create", errno);  // a name too long, a file used as a folder, ...
  }
  // The temporary name is the target's, shortened where needed so that it
  // stays a legal name for every legal target name.
  std::string name = name_of(target_);
  name.resize(std::min(name.size(), kNameMax - kTemporaryExtra));
  std::string pattern = folder_of(target_) + "/." + name + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = ::mkstemp(buffer.data());
  if (fd_ < 0) fail("cannot create", errno);
  temp_ = buffer.data();
  signal_slot_ = watch_for_signals(temp_);
  if (::fchmod(fd_, mode) != 0) fail("cannot create", errno);
}

PendingFile::~PendingFile() {
  discard();
}

void PendingFile::write(std::span<const std::uint8_t> bytes) {
  if (const int error = write_all(fd_, bytes)) fail("cannot write", error);
}

void PendingFile::commit() {
  if (::fsync(fd_) != 0 && errno != EINVAL) fail("cannot write", errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("cannot write", errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) fail("cannot write", errno);
  stop_watching(signal_slot_);
  temp_.clear();
}

void PendingFile::fail(const std::string& doing, int error) {
  discard();
  throw OutputError(doing + " '" + target_ + "': " + std::strerror(error));
}

void PendingFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    stop_watching(signal_slot_);
    temp_.clear();
  }
}

}  // namespace zumbak::render
