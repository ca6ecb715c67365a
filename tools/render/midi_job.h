#pragma once
// --midi: the pattern of the plug-in as the options set it up (a preset, a
// state file or the demo), for --bars bars, written as a MIDI file.

#include <memory>

#include "render/options.h"
#include "render/output.h"

namespace zumbak::render {

// The MIDI file written but not yet in place: the caller commits it once
// the WAV render, if any, has succeeded, so that a failure leaves neither
// file (a stream, such as "-", has its bytes already). Throws InputError or
// OutputError.
std::unique_ptr<Output> write_midi_job(const Options& options);

}  // namespace zumbak::render
