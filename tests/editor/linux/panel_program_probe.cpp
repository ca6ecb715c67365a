// A module that carries the web view's program search, as the plug-in
// modules do, and hands its answers to the test that loads it.

#include <string>
#include <vector>

#include "editor/linux/panel_program_path.h"

extern "C" __attribute__((visibility("default"))) void zumbak_probe_find_program(
    std::string* found, std::string* looked_at) {
  *found = zumbak::linux_view::find_panel_program(looked_at);
}
