#include "vst3/editor_view.h"

namespace zumbak::vst3 {

// No view yet: hosts show their generic parameter editor.
IPlugView* create_editor_view(Vst3Plugin&) {
  return nullptr;
}

}  // namespace zumbak::vst3
