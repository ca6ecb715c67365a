/*
 * Writes bytes straight to a descriptor through write_all, and tracks whether the object owns that
 * descriptor, so that commit() and the destructor close an opened path but leave standard output
 * alone.
 */
#include "render/stream_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zumbak::render {

StreamOutput::StreamOutput(std::string name, int fd, bool owned)
    : name_(std::move(name)), fd_(fd), owned_(owned) {}

StreamOutput::StreamOutput(const std::string& path) : name_("'" + path + "'") {
  do {
    // O_NOCTTY keeps a terminal opened here from becoming the process's controlling terminal.
    fd_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) fail(errno);
  owned_ = true;
}

std::unique_ptr<StreamOutput> StreamOutput::standard_output() {
  return std::unique_ptr<StreamOutput>(
      new StreamOutput("to standard output", STDOUT_FILENO, false));
}

StreamOutput::~StreamOutput() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

void StreamOutput::write(std::span<const std::uint8_t> bytes) {
  if (const int error = write_all(fd_, bytes)) fail(error);
}

void StreamOutput::commit() {
  if (!owned_ || fd_ < 0) return;
  const int fd = fd_;
  // Cleared before the close, so the destructor cannot close the same number twice.
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) fail(errno);
}

void StreamOutput::fail(int error) const {
  throw OutputError("cannot write " + name_ + ": " + std::strerror(error));
}

}  // namespace zumbak::render
