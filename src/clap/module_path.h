#pragma once
// The path of this module's file, as the host handed it to clap_entry's init.
// The preset provider declares the file as a location of its presets, and
// preset load accepts that location. Written by init (main thread) before
// the host asks for any factory; read by any thread afterwards.

#include <string_view>

namespace zumbak {

void remember_module_path(const char* path);

// The remembered path, or empty before init; its data() ends in a zero and
// stays valid while the module is loaded.
std::string_view module_path();

// Whether a host's location names this module's file: the same text, or the
// same file reached by another path.
bool is_module_file(const char* location);

}  // namespace zumbak
