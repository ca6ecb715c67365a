#pragma once
// The seam where the editor attaches to a CLAP instance. The instance keeps
// at most one attachment, made by the gui extension when the host creates
// the editor and dropped when the host destroys it (or with the instance).
// `editor_extension` answers the gui, timer-support and posix-fd-support
// extension ids with the editor's tables (editor/clap_editor.h holds the
// attachment they make). It sits beside the instance, as the gesture outbox
// does, so that the instance's files include nothing of the editor folder:
// the editor side reaches the instance, never the other way round.

#include "clap/abi/plugin.h"

namespace zumbak {

struct EditorAttachment {
  virtual ~EditorAttachment() = default;
};

const void* editor_extension(const char* id);

}  // namespace zumbak
