#include "render/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// The temporary file being written, for the signal handler.
char g_signal_path[4096];
volatile std::sig_atomic_t g_signal_path_set = 0;

extern "C" void remove_and_reraise(int signal) {
  if (g_signal_path_set) ::unlink(g_signal_path);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void watch_for_signals(const std::string& path) {
  g_signal_path_set = 0;
  if (path.size() >= sizeof g_signal_path) return;
  std::memcpy(g_signal_path, path.c_str(), path.size() + 1);
  g_signal_path_set = 1;
}

}  // namespace

void PendingFile::remove_on_signals() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) std::signal(signal, &remove_and_reraise);
}

PendingFile::PendingFile(std::string target) : target_(std::move(target)) {
  std::string pattern = folder_of(target_) + "/." + name_of(target_) + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = ::mkstemp(buffer.data());
  if (fd_ < 0) fail("cannot create", errno);
  temp_ = buffer.data();
  watch_for_signals(temp_);
  if (::fchmod(fd_, creation_mode()) != 0) fail("cannot create", errno);
}

PendingFile::~PendingFile() { discard(); }

void PendingFile::write(std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("cannot write", errno);
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
}

void PendingFile::commit() {
  if (::fsync(fd_) != 0 && errno != EINVAL) fail("cannot write", errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) fail("cannot write", errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) fail("cannot write", errno);
  g_signal_path_set = 0;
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
    g_signal_path_set = 0;
    temp_.clear();
  }
}

}  // namespace zumbak::render
