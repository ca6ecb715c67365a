#pragma once
// Where a render's bytes go, chosen by what the output name is:
// - a new name or a regular file: a PendingFile, renamed over it once whole;
// - a symbolic link: the same for what the link leads to (a file it names
//   is replaced and the link kept; a FIFO or a device it names is written);
// - a FIFO, a character device (/dev/null, a terminal) or "-" (standard
//   output): written in place, front to back, as a stream;
// - anything else (a folder, a socket, a block device): refused.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

namespace zumbak::render {

// An output that cannot be written; what() names the file and the reason.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Output {
 public:
  virtual ~Output() = default;
  // Throws OutputError.
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  // Ends the output: the file is in place, the stream is flushed. Throws OutputError.
  virtual void commit() = 0;
};

// Opens the output a name stands for. Throws OutputError, also for the kinds
// refused, before anything is written.
std::unique_ptr<Output> open_output(const std::string& name);

// Where a chain of symbolic links leads: the first path that is not a link,
// which may not exist yet (a link to a new name). A relative link is read
// from the folder that holds it. Throws OutputError for a link that does
// not read or a chain longer than the system follows.
std::string follow_links(const std::string& name);

// Writes all of `bytes` to `fd`, again after an interrupted call. Returns 0,
// or the error number of the write that failed.
int write_all(int fd, std::span<const std::uint8_t> bytes);

}  // namespace zumbak::render
