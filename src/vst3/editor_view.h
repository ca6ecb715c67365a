#pragma once
// Where the editor's view is made: createView("editor") hands the host what
// this returns (an `EditorPlugView` over the platform's web view), with one
// reference that the host releases; null only when memory runs out. The view
// reaches the parameter set, the playing step and the gesture path
// (`editor_context()`) through the plug-in, which it keeps alive.
// Main thread only. Declared beside the plug-in, which calls it, and defined
// in editor/editor_view.cpp, so that the plug-in's files include nothing of
// the editor folder.

#include "vst3/abi/view.h"

namespace zumbak::vst3 {

class Vst3Plugin;

IPlugView* create_editor_view(Vst3Plugin& plugin);

}  // namespace zumbak::vst3
