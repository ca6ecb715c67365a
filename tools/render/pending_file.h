#pragma once
// A file that appears under its name only once it is complete: the bytes go
// to a temporary file in the same folder, which commit() renames over the
// target. Until then, or if anything fails, the target is left untouched and
// the temporary file is removed when the object goes away.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "render/output.h"

namespace zumbak::render {

class PendingFile final : public Output {
 public:
  // Creates the temporary file beside `target`, with the permissions of an
  // existing target or those a new file gets. Throws OutputError, also when
  // the target is a folder.
  explicit PendingFile(std::string target);
  ~PendingFile() override;
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Throws OutputError.
  void write(std::span<const std::uint8_t> bytes) override;
  // Flushes, closes and renames the temporary file to the target. Throws OutputError.
  void commit() override;

  const std::string& temporary_path() const { return temp_; }

  // Makes the signals that would end the process (SIGINT, SIGTERM, SIGHUP,
  // SIGPIPE, SIGUSR1, SIGALRM and the like) remove the temporary files of
  // the pending files (up to four at once) and print one line before the process ends
  // as they say; a signal inherited as ignored stays ignored (nohup).
  // SIGXFSZ is ignored, so that a write past a file-size limit fails as a
  // write error does.
  static void remove_on_signals();

 private:
  [[noreturn]] void fail(const std::string& doing, int error);
  void discard();

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  int signal_slot_ = -1;  // where the signal handler finds temp_
};

}  // namespace zumbak::render
