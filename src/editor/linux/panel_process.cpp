/*
 * Checks that a file looks startable and launches it as a child with a fixed set of descriptors,
 * signal settings and environment variables. The check and the launch are separate calls that both
 * report trouble as text, and a file that passes the first can still fail in the second. The
 * launch prepares its file actions, attributes and string arrays up front and hands them to
 * posix_spawn in one call.
 */
#include "editor/linux/panel_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zumbak::linux_view {

namespace {

// Descriptor 3 in the program.
constexpr int kChildSocket = 3;

constexpr const char* kPassedVariables[] = {"DISPLAY", "XAUTHORITY", "HOME", "XDG_RUNTIME_DIR",
                                            "DBUS_SESSION_BUS_ADDRESS"};

std::vector<std::string> program_environment() {
  std::vector<std::string> environment;
  for (const char* name : kPassedVariables) {
    const char* value = std::getenv(name);
    // An unset variable is left out rather than passed on empty, which a program could read
    // differently.
    if (value != nullptr) environment.push_back(std::string(name) + "=" + value);
  }
  environment.emplace_back("GDK_SCALE=1");
  return environment;
}

// The pointers lead into the strings themselves, so texts must outlive the list and not change
// while it is in use. The closing null is how posix_spawn finds the end.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

// posix_spawn's file actions and attributes, released however start ends.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

}  // namespace

std::string program_obstacle(const std::string& path) {
  const std::string named = "the panel program " + path;
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return named + " cannot be read: " + std::strerror(errno);
  // Comes before the open below, because opening a FIFO for reading would wait for a writer. stat
  // follows links, so a link to a regular file passes.
  if (!S_ISREG(status.st_mode)) return named + " is not a regular file";
  if (access(path.c_str(), X_OK) != 0) return named + " is not executable";
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (file < 0) return named + " cannot be read: " + std::strerror(errno);
  char start[4] = {};
  const ssize_t got = read(file, start, sizeof start);
  close(file);
  // The literal is split because a hex escape takes in every hex digit after it, and the E of ELF
  // is one.
  const bool elf = got == 4 && std::memcmp(start,
                                           "\x7f"
                                           "ELF",
                                           4) == 0;
  // Two bytes are enough here, while the ELF test needs all four.
  const bool script = got >= 2 && start[0] == '#' && start[1] == '!';
  if (!elf && !script) return named + " is neither an ELF binary nor a #! script";
  return {};
}

std::variant<pid_t, std::string> start_panel_process(const std::string& program,
                                                     const std::vector<std::string>& arguments,
                                                     int socket) {
  // A socket that already has the child's number would keep its
  // close-on-exec flag through the dup2 below: move it higher first.
  int source = socket;
  if (socket <= kChildSocket) {
    // With socket 3 the copy gets the lowest free number from 4 up, and dup2 then makes a new
    // descriptor 3 without the close-on-exec flag.
    source = fcntl(socket, F_DUPFD_CLOEXEC, kChildSocket + 1);
    if (source < 0) return std::string("cannot pass the socket: ") + std::strerror(errno);
  }
  SpawnSetup setup;
  // The child carries these actions out in the order they are added. The copy to 3 has to come
  // before the closing of everything from 4 up, which takes the source descriptor with it.
  posix_spawn_file_actions_adddup2(&setup.actions, source, kChildSocket);
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Host descriptors opened without close-on-exec must not leak either.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, kChildSocket + 1);
  // Whatever the host blocked or ignored, the program starts with defaults.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  // The mask and the default set take effect only with these flags. Blocked and ignored signals
  // would otherwise carry over through exec.
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = program_environment();
  // Taken once both string lists are complete, since adding a string later could move the texts.
  std::vector<char*> argv = pointers(argv_texts);
  std::vector<char*> envp = pointers(environment);
  pid_t pid = 0;
  // The error comes back as the return value, not in errno, so the close below cannot disturb it.
  // The path is used as given, with no search through PATH.
  const int error = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes,
                                argv.data(), envp.data());
  // Closes only the copy made here, whether or not the start worked; the child has its own.
  if (source != socket) close(source);
  if (error != 0) {
    return "cannot start the panel program " + program + ": " + std::strerror(error);
  }
  return pid;
}

}  // namespace zumbak::linux_view
