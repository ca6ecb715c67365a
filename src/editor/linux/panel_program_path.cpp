/*
 * Finds the panel program by taking the path of the running binary, replacing its file name, and
 * testing the result for execute permission, first beside the path as loaded and then beside its
 * resolved target.
 */
#include "editor/linux/panel_program_path.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace zumbak::linux_view {

namespace {

// The file this code was loaded from: the plug-in module, or the program
// itself when the code is linked into an executable.
std::string this_binary() {
  Dl_info info{};
  // A relative name would depend on the working directory, so only an absolute one is taken.
  if (dladdr(reinterpret_cast<void*>(&find_panel_program), &info) != 0 &&
      info.dli_fname != nullptr && info.dli_fname[0] == '/') {
    return info.dli_fname;
  }
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the length it returns is used.
  const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
  return size > 0 ? std::string(path, static_cast<std::size_t>(size)) : std::string();
}

std::string beside(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) return {};
  // "/a/b.so" becomes "/a/zumbak-panel".
  return file.substr(0, slash + 1) + kPanelProgramName;
}

bool executable(const std::string& path) {
  return !path.empty() && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string find_panel_program(std::string* looked_at) {
  const std::string binary = this_binary();
  const std::string candidate = beside(binary);
  if (executable(candidate)) return candidate;
  // With a null buffer realpath allocates the result, which must be freed.
  if (char* resolved = realpath(binary.c_str(), nullptr)) {
    const std::string target = beside(resolved);
    std::free(resolved);
    if (executable(target)) return target;
  }
  if (looked_at != nullptr) *looked_at = candidate;
  return {};
}

}  // namespace zumbak::linux_view
