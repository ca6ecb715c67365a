#include "clap/editor_attachment.h"

namespace zumbak {

// No editor yet: the host sees neither the gui nor the timer-support
// extension.
const void* editor_extension(const char*) { return nullptr; }

}  // namespace zumbak
