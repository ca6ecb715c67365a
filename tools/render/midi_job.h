#pragma once
// --midi: the pattern of the plug-in as prepare_plugin set it up from the
// options (a preset, a state file or the demo), for --bars bars, written as
// a MIDI file as it is made.

#include <memory>

#include "lib/plugin/plugin.h"
#include "render/options.h"
#include "render/output.h"

namespace zumbak::render {

// The MIDI file written but not yet in place: the caller commits it once
// the WAV render, if any, has succeeded, so that a failure leaves neither
// file (a stream, such as "-", has its bytes already). Throws InputError or
// OutputError.
std::unique_ptr<Output> write_midi_job(const Options& options, const Plugin& prepared);

}  // namespace zumbak::render
