#pragma once
// The processes an editor leaves behind: this process's descendants, read
// from /proc, with their names. Call adopt_orphans() first: the panel
// program's own children (WebKit's processes) then stay this process's
// descendants after the program ends, instead of moving to init, and the
// orphans' exits are collected by reap_adopted().

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zumbak::testing {

struct ProcessInfo {
  pid_t pid;
  pid_t parent;
  std::string name;  // /proc/<pid>/comm (at most 15 characters)
  char state;
};

inline void adopt_orphans() {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
}

// Collects every child that has ended and that nobody else waits for: only
// call it where no editor of this process is open.
inline void reap_adopted() {
  int status = 0;
  while (waitpid(-1, &status, WNOHANG) > 0) {
  }
}

inline std::vector<ProcessInfo> all_processes() {
  std::vector<ProcessInfo> list;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    const std::size_t open = line.find('(');
    const std::size_t close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    ProcessInfo p{};
    p.pid = static_cast<pid_t>(std::stol(line.substr(0, open)));
    p.name = line.substr(open + 1, close - open - 1);
    rest >> p.state >> p.parent;
    list.push_back(p);
  }
  return list;
}

// Living (not zombie) descendants of `root`.
inline std::vector<ProcessInfo> descendants(pid_t root = getpid()) {
  const std::vector<ProcessInfo> all = all_processes();
  std::map<pid_t, pid_t> parent_of;
  for (const ProcessInfo& p : all) parent_of[p.pid] = p.parent;
  std::vector<ProcessInfo> found;
  for (const ProcessInfo& p : all) {
    if (p.state == 'Z') continue;
    for (pid_t up = p.parent; up > 1; up = parent_of.count(up) ? parent_of[up] : 0) {
      if (up == root) {
        found.push_back(p);
        break;
      }
    }
  }
  return found;
}

inline std::vector<ProcessInfo> named(const std::vector<ProcessInfo>& list,
                                      const std::string& prefix) {
  std::vector<ProcessInfo> found;
  for (const ProcessInfo& p : list) {
    if (p.name.rfind(prefix, 0) == 0) found.push_back(p);
  }
  return found;
}

inline std::string names(const std::vector<ProcessInfo>& list) {
  std::string all;
  for (const ProcessInfo& p : list) all += " " + p.name + "(" + std::to_string(p.pid) + ")";
  return all;
}

// The mappings of `pid` whose path holds `needle`, as "<permissions> <path>",
// one a line, each once.
inline std::string mappings_of(pid_t pid, const std::string& needle) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string found;
  std::string line;
  while (std::getline(maps, line)) {
    const std::size_t path_at = line.find('/');
    if (path_at == std::string::npos || line.find(needle, path_at) == std::string::npos) continue;
    const std::string mapping = line.substr(line.find(' ') + 1, 4) + " " + line.substr(path_at);
    if (found.find(mapping + "\n") == std::string::npos) found += mapping + "\n";
  }
  return found;
}

// The libraries of GTK 3, GDK 3 and WebKit that a process maps, one path a
// line; empty when it maps none.
inline std::string mapped_toolkit_libraries(pid_t pid = getpid()) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string found;
  std::string line;
  while (std::getline(maps, line)) {
    const std::string path = line.substr(line.find_last_of(' ') + 1);
    const bool toolkit = path.find("libgtk-3") != std::string::npos ||
                         path.find("libgdk-3") != std::string::npos ||
                         path.find("libwebkit") != std::string::npos ||
                         path.find("libjavascriptcore") != std::string::npos;
    if (toolkit && found.find(path) == std::string::npos) found += path + "\n";
  }
  return found;
}

}  // namespace zumbak::testing
