#pragma once
// Where the editor's view is made: createView("editor") hands the host what
// this returns, with one reference that the host releases; null means the
// plug-in shows no editor. The view reaches the parameter set, the playing
// step and the gesture path (`editor_context()`) through the plug-in.
// Main thread only.
// The view itself is being built on branch `vst3-view`.

#include "vst3/abi/view.h"

namespace zumbak::vst3 {

class Vst3Plugin;

IPlugView* create_editor_view(Vst3Plugin& plugin);

}  // namespace zumbak::vst3
