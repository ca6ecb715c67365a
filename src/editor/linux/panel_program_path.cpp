#include "editor/linux/panel_program_path.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace zumbak::linux_view {

namespace {

// The binary this code was loaded from, as absolute paths: as it was named
// (made absolute against the working folder of that moment) and resolved.
struct ThisBinary {
  std::string named;
  std::string resolved;
};

std::string loaded_name() {
  // The loader's own record of the object holding this function: the name
  // the host opened it by, which may be relative. The executable's record
  // has an empty name.
  Dl_info info{};
  void* extra = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&loaded_name), &info, &extra, RTLD_DL_LINKMAP) != 0 &&
      extra != nullptr) {
    const char* name = static_cast<link_map*>(extra)->l_name;
    if (name != nullptr && name[0] != '\0') return name;
  }
  char path[PATH_MAX];
  const ssize_t size = readlink("/proc/self/exe", path, sizeof path - 1);
  return size > 0 ? std::string(path, static_cast<std::size_t>(size)) : std::string();
}

ThisBinary locate_this_binary() {
  ThisBinary binary;
  std::string name = loaded_name();
  if (name.empty()) return binary;
  if (name[0] != '/') {
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof folder) == nullptr) return binary;
    name = std::string(folder) + "/" + name;
  }
  binary.named = name;
  if (char* resolved = realpath(name.c_str(), nullptr)) {
    binary.resolved = resolved;
    std::free(resolved);
  }
  return binary;
}

// Taken while the module is being loaded, before the host can change the
// working folder.
const ThisBinary g_this_binary = locate_this_binary();

// The folder holding `file`, without its last slash ("" for the root).
std::string folder_of(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash);
}

bool executable(const std::string& path) {
  return access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::vector<std::string> panel_program_places() {
  std::vector<std::string> places;
  const auto add = [&](const std::string& folder) {
    std::string place = folder + "/" + kPanelProgramName;
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  };
  if (g_this_binary.named.empty()) return places;
  add(folder_of(g_this_binary.named));
  if (g_this_binary.resolved.empty()) return places;
  add(folder_of(g_this_binary.resolved));
  // The resolved path has no "." or ".." and no link in it, so its folders
  // can be climbed by text.
  add(folder_of(folder_of(folder_of(g_this_binary.resolved))) + "/libexec/zumbak");
  return places;
}

std::string find_panel_program(std::string* looked_at) {
  const std::vector<std::string> places = panel_program_places();
  for (const std::string& place : places) {
    if (executable(place)) return place;
  }
  if (looked_at != nullptr) {
    looked_at->clear();
    for (const std::string& place : places) {
      if (!looked_at->empty()) *looked_at += ", ";
      *looked_at += place;
    }
    if (places.empty()) *looked_at = "nowhere: the plug-in's own path is unknown";
  }
  return {};
}

}  // namespace zumbak::linux_view
