/*
 * Starts a child with posix_spawn and follows it through pid_, which is 0 while there is nothing
 * to end. start sets it only when the spawn succeeded; kill_now and end clear it once the child is
 * collected, because the system may then give the same process id to an unrelated process.
 */
#include "editor/linux/panel_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace zumbak::linux_view {

namespace {

// Descriptor 3 in the program.
constexpr int kChildSocket = 3;

// A list of what may pass, so that variables set for the host alone, such as LD_LIBRARY_PATH, do
// not reach the program.
constexpr const char* kPassedVariables[] = {"DISPLAY", "XAUTHORITY", "HOME", "XDG_RUNTIME_DIR",
                                            "DBUS_SESSION_BUS_ADDRESS"};

std::vector<std::string> program_environment() {
  std::vector<std::string> environment;
  for (const char* name : kPassedVariables) {
    const char* value = std::getenv(name);
    if (value != nullptr) environment.push_back(std::string(name) + "=" + value);
  }
  environment.emplace_back("GDK_SCALE=1");
  return environment;
}

// The pointers lead into `texts`, which must stay alive and unchanged until posix_spawn returns.
// The null at the end marks where the list stops.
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

std::string PanelProcess::start(const std::string& program,
                                const std::vector<std::string>& arguments, int socket) {
  // A socket that already has the child's number would keep its
  // close-on-exec flag through the dup2 below: move it higher first.
  int source = socket;
  // With socket 3, for example, the copy gets the lowest free number from 4 up; the child
  // duplicates it onto 3 and then closes its own copy along with everything else above 3.
  if (socket <= kChildSocket) {
    source = fcntl(socket, F_DUPFD_CLOEXEC, kChildSocket + 1);
    if (source < 0) return std::string("cannot pass the socket: ") + std::strerror(errno);
  }
  SpawnSetup setup;
  // The actions run in the order they are added: the socket must reach descriptor 3 before the
  // closing action below removes its source.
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
  // The two signal sets take effect only with these flags. Blocked and ignored signals would
  // otherwise carry over into the new program.
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment = program_environment();
  std::vector<char*> argv = pointers(argv_texts);
  std::vector<char*> envp = pointers(environment);
  pid_t pid = 0;
  const int error = posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes,
                                argv.data(), envp.data());
  // Closed before the error check, so the copy goes whether or not the spawn succeeded.
  if (source != socket) close(source);
  if (error != 0) {
    return "cannot start the panel program " + program + ": " + std::strerror(error);
  }
  pid_ = pid;
  return {};
}

// Needs a positive pid_: with 0, waitpid could collect another child from the host's process
// group. A child still running gives 0 and so false.
bool PanelProcess::reaped() {
  int status = 0;
  const pid_t got = waitpid(pid_, &status, WNOHANG);
  // ECHILD: the host reaps its children itself and already took this one.
  return got == pid_ || (got < 0 && errno == ECHILD);
}

void PanelProcess::kill_now() {
  // kill with process id 0 would signal the host's whole process group.
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  if (reaped()) pid_ = 0;
}

void PanelProcess::end(std::chrono::milliseconds grace) {
  if (pid_ <= 0) return;
  const auto deadline = std::chrono::steady_clock::now() + grace;
  // The child is checked before the deadline, so a grace of 0 still collects one that has already
  // ended and kills any other without sleeping. With 5 ms the checks fall at about 0, 2, 4 and 6
  // ms, and the last one kills.
  while (!reaped()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  pid_ = 0;
}

}  // namespace zumbak::linux_view
