#include "render/output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "render/pending_file.h"
#include "render/stream_output.h"

namespace zumbak::render {
namespace {

namespace fs = std::filesystem;

// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

[[noreturn]] void refuse(const std::string& name, const std::string& why) {
  throw OutputError("cannot write '" + name + "': " + why);
}

// The regular file to replace for `name`, whose stat() is `file`: the name
// itself, or where its links lead. A link that does not lead to that file by
// a name (a /proc link to a deleted file) is refused rather than guessed at.
std::string file_to_replace(const std::string& name, const struct stat& file) {
  struct stat own {};
  if (::lstat(name.c_str(), &own) == 0 && !S_ISLNK(own.st_mode)) return name;
  const std::string target = follow_links(name);
  struct stat found {};
  if (::stat(target.c_str(), &found) != 0 || found.st_dev != file.st_dev ||
      found.st_ino != file.st_ino) {
    refuse(name, "its link does not lead to the file by a name");
  }
  return target;
}

// Why a kind of file cannot take a render; folders keep the system's words.
std::string refusal(mode_t mode) {
  if (S_ISDIR(mode)) return std::strerror(EISDIR);
  const char* kind = S_ISSOCK(mode)  ? "a socket"
                     : S_ISBLK(mode) ? "a block device"
                                     : "an unknown kind of file";
  return std::string("it is ") + kind +
         "; the output may be a file, a FIFO, a character device or - for standard output";
}

}  // namespace

std::string follow_links(const std::string& name) {
  fs::path path = name;
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(path, error))) return path.string();
    const fs::path link = fs::read_symlink(path, error);
    if (error) refuse(name, error.message());
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  refuse(name, std::strerror(ELOOP));
}

std::unique_ptr<Output> open_output(const std::string& name) {
  if (name == "-") return StreamOutput::standard_output();
  struct stat found {};
  if (::stat(name.c_str(), &found) != 0) {
    // A new name, possibly at the end of a link; PendingFile reports the
    // other failures (a missing folder, a name too long, ...).
    return std::make_unique<PendingFile>(errno == ENOENT ? follow_links(name) : name);
  }
  if (S_ISREG(found.st_mode)) return std::make_unique<PendingFile>(file_to_replace(name, found));
  if (S_ISFIFO(found.st_mode) || S_ISCHR(found.st_mode)) {
    return std::make_unique<StreamOutput>(name);
  }
  refuse(name, refusal(found.st_mode));
}

int write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace zumbak::render
