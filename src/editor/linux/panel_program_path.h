#pragma once
// Where the panel program lives: beside the binary this code is part of
// (the .clap file, or Zumbak.so inside the VST3 bundle), under the name
// kPanelProgramName; if the binary was loaded through a symbolic link and
// the program is not beside the link, beside the file it points to.

#include <string>

namespace zumbak::linux_view {

inline constexpr char kPanelProgramName[] = "zumbak-panel";

// The path of an executable panel program, or empty with `looked_at` set to
// where it should have been.
std::string find_panel_program(std::string* looked_at = nullptr);

}  // namespace zumbak::linux_view
