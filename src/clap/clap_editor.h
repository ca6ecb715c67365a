#pragma once
// The editor of one CLAP instance, from the gui extension's `create` to its
// `destroy`: the panel editor, its host context and log, the view of the
// current parent window, and the host timer that drives the web view.
//
// Threads: made, used and dropped on the host's main thread (the gui and
// timer-support extensions are main-thread calls). Dropping it closes the
// view and unregisters the timer, also when the host destroys the instance
// without destroying the editor first.

#include <cstdint>
#include <memory>
#include <optional>

#include "clap/abi/basics.h"
#include "clap/editor_attachment.h"
#include "clap/editor_host.h"
#include "editor/panel_editor.h"

namespace zumbak {

class ClapInstance;

class ClapEditor final : public EditorAttachment {
 public:
  explicit ClapEditor(ClapInstance& instance);
  ~ClapEditor() override;
  ClapEditor(const ClapEditor&) = delete;
  ClapEditor& operator=(const ClapEditor&) = delete;

  // Opens the editor into the host's X11 window (again, if it was open).
  // The host gets an editor of the reported size also when embedding
  // failed; the failure is logged.
  void set_parent(unsigned long x11_window);

  ViewBounds size() const { return panel_.editor_size(); }
  // The host gave the window a new size: the width it allows is kept.
  void set_size(uint32_t width, uint32_t height);
  // The nearest size the editor takes: 16:9, 640 to 1920 wide, no larger
  // than asked where the range allows.
  static ViewBounds adjust_size(uint32_t width, uint32_t height);

  void on_timer(clap::Id timer);

 private:
  ClapInstance& instance_;
  PanelEditor panel_;
  std::shared_ptr<ClapEditorContext> context_;
  ClapLog log_;
  std::optional<EditorHandle> handle_;
  clap::Id timer_ = clap::kInvalidId;
};

}  // namespace zumbak
