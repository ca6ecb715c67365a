#pragma once
// An output written in place, front to back, with no seeking back: a FIFO,
// a character device or standard output. The WAV header goes first with
// the final sizes, so a reader needs nothing more. What a failed render has
// written so far stays written (a stream cannot take it back).

#include <string>

#include "render/output.h"

namespace zumbak::render {

class StreamOutput final : public Output {
 public:
  // Opens `path` for writing; a FIFO waits here for its reader. Throws OutputError.
  explicit StreamOutput(const std::string& path);
  // Standard output, as it was handed over; "-" on the command line.
  static std::unique_ptr<StreamOutput> standard_output();
  ~StreamOutput() override;
  StreamOutput(const StreamOutput&) = delete;
  StreamOutput& operator=(const StreamOutput&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  // Closes what the constructor opened; standard output stays open.
  void commit() override;

 private:
  StreamOutput(std::string name, int fd, bool owned);
  [[noreturn]] void fail(int error) const;

  std::string name_;  // as messages say it: 'path' or "to standard output"
  int fd_ = -1;
  bool owned_ = false;
};

}  // namespace zumbak::render
