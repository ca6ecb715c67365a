#pragma once
// The files one run names must be distinct files: an output that is the
// state file being played, or the other output, would be overwritten by
// what the run writes into it. Files are told apart as the system knows
// them (device and inode, through every link), never by their names; a
// name that does not exist yet is known by the folder it would be made in
// and its last name there. "-" as an output is standard output, as it was
// handed over.

#include "render/options.h"

namespace zumbak::render {

// Refuses, before anything is read or written, an output that is the
// state file or the other output. Throws UsageError for "-" given as both
// outputs, OutputError for the rest.
void refuse_shared_files(const Options& options);

}  // namespace zumbak::render
