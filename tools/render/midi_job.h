#pragma once
// --midi: the pattern of the plug-in as the options set it up (a preset, a
// state file or the demo), for --bars bars, written as a MIDI file.

#include "render/options.h"

namespace zumbak::render {

// Throws InputError or OutputError; leaves no file on failure.
void write_midi_job(const Options& options);

}  // namespace zumbak::render
