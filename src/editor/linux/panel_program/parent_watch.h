#pragma once
// Whether the host's parent window can be seen: it and every window above
// it are mapped. Hosts "close" an editor by unmapping their own top-level
// window without telling the plug-in, so the parent itself may never change
// while the whole chain up to the root is watched for map, unmap and
// reparent events (a window manager reparents top-level windows into its
// frames).
//
// The parent's size is watched too: a host may make its window larger or
// smaller without saying so (a scale it applies to its own windows only, a
// window manager's resize), and the editor follows the window it is in.
//
// Threads: GTK's main thread only.

#include <X11/Xlib.h>
#include <gdk/gdk.h>

#include <functional>
#include <vector>

namespace zumbak::panel_program {

class ParentWatch {
 public:
  // `changed` is called when the parent becomes viewable or stops being
  // so; `resized` when its size changes (not when it moves).
  ParentWatch(Display* display, Window parent, std::function<void(bool viewable)> changed,
              std::function<void(int width, int height)> resized);
  ~ParentWatch();
  ParentWatch(const ParentWatch&) = delete;
  ParentWatch& operator=(const ParentWatch&) = delete;

  bool viewable() const { return viewable_; }
  // The parent's size as last seen (0 x 0 if it could not be read).
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  static GdkFilterReturn on_event(GdkXEvent* event, GdkEvent*, gpointer watch);
  void watch_chain();
  void update();

  Display* display_;
  Window parent_;
  std::function<void(bool)> changed_;
  std::function<void(int, int)> resized_;
  std::vector<Window> chain_;  // the parent and its ancestors below the root
  bool viewable_ = false;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace zumbak::panel_program
