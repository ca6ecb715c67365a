// zumbak-render: renders the drum machine into a stereo WAV file, a FIFO,
// a character device or standard output, writes its pattern as a MIDI
// file, or lists the factory presets. Any failure prints one line on
// stderr, exits with status 2 and leaves no output file; an output that is
// the state file or the other output is refused before anything is done.

#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "render/distinct_files.h"
#include "render/midi_job.h"
#include "render/options.h"
#include "render/pending_file.h"
#include "render/preset_mode.h"
#include "render/render_job.h"

int main(int argc, char** argv) {
  using namespace zumbak::render;
  std::vector<std::string_view> args(argv + 1, argv + argc);
  PendingFile::remove_on_signals();
  try {
    const Options options = parse_options(args);
    if (options.help) {
      std::fputs(usage_text().data(), stdout);
      return 0;
    }
    if (options.list_presets) {
      list_presets(stdout);
      return 0;
    }
    // Nothing is read or written before every file named is known apart.
    refuse_shared_files(options);
    auto plugin = std::make_unique<zumbak::Plugin>();
    prepare_plugin(*plugin, options);  // reads the state file, once
    std::unique_ptr<Output> midi;
    if (options.midi_path) midi = write_midi_job(options, *plugin);
    if (!options.output.empty()) render_to_file(options, *plugin);
    if (midi) midi->commit();
    return 0;
  } catch (const UsageError& e) {
    std::fprintf(stderr, "zumbak-render: %s (try --help)\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "zumbak-render: %s\n", e.what());
  }
  return 2;
}
