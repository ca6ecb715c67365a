#pragma once
// The editor of one CLAP instance, from the gui extension's `create` to its
// `destroy`: the panel editor, its host context and log, the view of the
// current parent window, the host timer that drives the web view and, where
// the host watches descriptors, the view's descriptor, which drives it as
// soon as the view has work.
//
// Sizes: the host counts device pixels (X11), the panel logical points. The
// host's scale (`set_scale`; 1 until it sets one) turns one into the other;
// `PanelEditor::editor_size` stays in points.
//
// Threads: made, used and dropped on the host's main thread (the gui,
// timer-support and posix-fd-support extensions are main-thread calls).
// Dropping it stops watching the descriptor, closes the view and unregisters
// the timer, also when the host destroys the instance without destroying
// the editor first.

#include <cstdint>
#include <memory>
#include <optional>

#include "clap/abi/basics.h"
#include "clap/editor/editor_host.h"
#include "clap/editor_attachment.h"
#include "editor/panel_editor.h"

namespace zumbak {

class ClapInstance;

class ClapEditor final : public EditorAttachment {
 public:
  explicit ClapEditor(ClapInstance& instance);
  ~ClapEditor() override;
  ClapEditor(const ClapEditor&) = delete;
  ClapEditor& operator=(const ClapEditor&) = delete;

  // False, with the editor's one failure line in the instance's log, when
  // no view can be opened here now (no display): the gui's `create` asks
  // first, so that a host which ignores the refusal has nothing to use.
  static bool can_open(ClapInstance& instance);

  // The host's device pixels per point; false (and nothing kept) for a
  // scale that is not finite and positive.
  bool set_scale(double scale);

  // Opens the editor into the host's X11 window (again, if it was open).
  // The host gets an editor of the reported size also when embedding
  // failed; the failure is logged.
  void set_parent(unsigned long x11_window);

  // The editor's size in the host's pixels.
  ViewBounds size() const;
  // The host gave the window a new size (pixels): the width it fits is
  // kept, unless it is the size reported, so that a restored width the
  // editor holds within its range stays as it was.
  void set_size(uint32_t width, uint32_t height);
  // The nearest size (pixels) the editor takes: 16:9, 640 to 1920 points
  // wide, no larger than asked where the range allows. An adjusted size
  // adjusts to itself.
  ViewBounds adjust_size(uint32_t width, uint32_t height) const;

  // The host showed or hid its window.
  void set_visible(bool visible);

  void on_timer(clap::Id timer);
  void on_fd(int fd);

 private:
  void close();
  // Has the host watch the view's descriptor, or stop watching one the view
  // no longer has.
  void watch_fd();
  void unwatch_fd();

  ClapInstance& instance_;
  PanelEditor panel_;
  std::shared_ptr<ClapEditorContext> context_;
  ClapLog log_;
  std::optional<EditorHandle> handle_;
  clap::Id timer_ = clap::kInvalidId;
  double scale_ = 0;         // the host's, 0 until it sets one
  int view_fd_ = -1;         // the view's descriptor when last looked at
  bool fd_watched_ = false;  // the host watches view_fd_
};

}  // namespace zumbak
