#include "vst3/editor_view.h"

#include <new>

#include "vst3/editor/editor_plug_view.h"
#include "vst3/vst3_plugin.h"

namespace zumbak::vst3 {

IPlugView* create_editor_view(Vst3Plugin& plugin) {
  static StderrLog log;  // VST3 gives the plug-in no log of the host's
  return new (std::nothrow)
      EditorPlugView(*static_cast<IEditController*>(&plugin), plugin.editor_context(),
                     plugin.params(), plugin.playing_step(), create_child_view, log);
}

}  // namespace zumbak::vst3
