#pragma once
// One render from a parsed command line: set the plug-in up (a factory
// preset, the saved state from a file, or the demo pattern), switch `run` on, and play it
// through the plug-in's own block entry, with no host transport and no
// notes, into the output file.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "lib/plugin/plugin.h"
#include "render/options.h"

namespace zumbak::render {

// A state file that cannot be read or does not read as a saved state.
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Loads the factory preset or the state file named by the options into the
// plug-in, or the demo pattern when there is neither, and switches `run` on.
// The state file is read once, front to back, so a FIFO serves. Throws
// InputError.
void prepare_plugin(Plugin& plugin, const Options& options);

// Frames to render: --seconds at the sample rate, or --bars (default 4) of
// 16 steps at the tempo the plug-in is set to. Throws UsageError when that
// is no sample or more than a WAV file holds.
std::uint64_t render_frames(const Plugin& plugin, const Options& options);

// The whole job for a plug-in that prepare_plugin set up, into the output
// `open_output` makes of the output name. Throws UsageError or OutputError;
// on any failure no output file is left behind (a stream keeps what it was
// sent). An output of a kind refused is refused before rendering; one that
// is the state file is refused before, by refuse_shared_files.
void render_to_file(const Options& options, Plugin& prepared);

}  // namespace zumbak::render
