#pragma once
// Where the panel program lives, worked out from the binary this code is
// part of (the .clap file, Zumbak.so inside the VST3 bundle, or the program
// itself when the code is linked into an executable). That binary's absolute
// path is taken once, when it is loaded: a host may load the module by a
// relative path and change its working folder afterwards. The places, in
// order:
// 1. beside the binary, under the name kPanelProgramName (the build tree,
//    the VST3 bundle, ~/.clap);
// 2. beside the file it resolves to, when it was loaded through a symbolic
//    link;
// 3. <prefix>/libexec/zumbak/zumbak-panel, two folders above the resolved
//    file: an installed <prefix>/lib/clap/Zumbak.clap.
// Nothing else: never PATH, the working folder or the host's folder.

#include <string>
#include <vector>

namespace zumbak::linux_view {

inline constexpr char kPanelProgramName[] = "zumbak-panel";

// The places above, without repeats; empty when the binary's own path could
// not be worked out.
std::vector<std::string> panel_program_places();

// The first place that holds an executable panel program, or empty with
// `looked_at` set to every place looked at ("A, B, C").
std::string find_panel_program(std::string* looked_at = nullptr);

}  // namespace zumbak::linux_view
