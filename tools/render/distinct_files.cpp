#include "render/distinct_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "render/output.h"

namespace zumbak::render {
namespace {

// Which file a name stands for: an existing file by its device and inode,
// a new name by its folder's and the name it would have there.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string new_name;  // empty for an existing file

  bool operator==(const Identity&) const = default;
};

// None where the system cannot say (the name's own open or read reports
// why, later); "-" stands for standard output where `dash_is_stdout`.
std::optional<Identity> identity_of(const std::string& name, bool dash_is_stdout) {
  struct stat found {};
  if (dash_is_stdout && name == "-") {
    if (::fstat(STDOUT_FILENO, &found) != 0) return std::nullopt;
    return Identity{found.st_dev, found.st_ino, {}};
  }
  if (::stat(name.c_str(), &found) == 0) return Identity{found.st_dev, found.st_ino, {}};
  if (errno != ENOENT) return std::nullopt;
  std::string target;
  try {
    target = follow_links(name);
  } catch (const OutputError&) {
    return std::nullopt;
  }
  const std::filesystem::path path(target);
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  if (::stat(folder.c_str(), &found) != 0) return std::nullopt;
  return Identity{found.st_dev, found.st_ino, path.filename().string()};
}

bool same_file(const std::optional<Identity>& a, const std::optional<Identity>& b) {
  return a && b && *a == *b;
}

}  // namespace

void refuse_shared_files(const Options& options) {
  const bool wav = !options.output.empty();
  if (wav && options.midi_path && options.output == "-" && *options.midi_path == "-") {
    throw UsageError("the MIDI file and the WAV cannot both go to standard output");
  }
  std::optional<Identity> state;
  if (options.state_path) state = identity_of(*options.state_path, false);
  std::optional<Identity> wav_file, midi_file;
  if (wav) wav_file = identity_of(options.output, true);
  if (options.midi_path) midi_file = identity_of(*options.midi_path, true);

  const auto refuse = [](const std::string& name, const std::string& why) {
    throw OutputError("cannot write '" + name + "': " + why);
  };
  if (same_file(wav_file, state)) refuse(options.output, "it is the state file being played");
  if (same_file(midi_file, state)) refuse(*options.midi_path, "it is the state file being played");
  if (same_file(midi_file, wav_file)) {
    refuse(*options.midi_path, "it is the same file as the WAV output '" + options.output + "'");
  }
}

}  // namespace zumbak::render
