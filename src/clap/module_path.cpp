/*
 * Keeps the path in one static buffer behind an atomic flag. The writer fills g_path first and
 * then sets g_known, and readers look at the buffer only after seeing the flag. Later calls return
 * early once it is set, so views already handed out keep their text.
 */
#include "clap/module_path.h"

#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cstring>

#include "clap/abi/basics.h"

namespace zumbak {

namespace {

std::array<char, clap::kPathSize> g_path{};
std::atomic<bool> g_known{false};

bool same_file(const char* a, const char* b) {
  struct stat sa = {};
  struct stat sb = {};
  // Device and inode together identify a file, so a symbolic link to it matches too; a path that
  // cannot be read by stat matches nothing.
  return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace

void remember_module_path(const char* path) {
  // A path too long to keep is not remembered: the file location is then
  // simply not declared.
  if (path == nullptr || g_known.load(std::memory_order_acquire)) return;
  const std::size_t length = std::strlen(path);
  if (length == 0 || length >= g_path.size()) return;
  // The extra byte is the ending zero, which module_path needs to find the length.
  std::memcpy(g_path.data(), path, length + 1);
  g_known.store(true, std::memory_order_release);
}

std::string_view module_path() {
  return g_known.load(std::memory_order_acquire) ? std::string_view(g_path.data())
                                                 : std::string_view();
}

bool is_module_file(const char* location) {
  const std::string_view path = module_path();
  if (location == nullptr || path.empty()) return false;
  return path == location || same_file(path.data(), location);
}

}  // namespace zumbak
