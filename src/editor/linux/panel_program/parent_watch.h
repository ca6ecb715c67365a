#pragma once
// Whether the host's parent window can be seen: it and every window above
// it are mapped. Hosts "close" an editor by unmapping their own top-level
// window without telling the plug-in, so the parent itself may never change
// while the whole chain up to the root is watched for map, unmap and
// reparent events (a window manager reparents top-level windows into its
// frames).
//
// Threads: GTK's main thread only.

#include <X11/Xlib.h>
#include <gdk/gdk.h>

#include <functional>
#include <vector>

namespace zumbak::panel_program {

class ParentWatch {
 public:
  ParentWatch(Display* display, Window parent, std::function<void(bool viewable)> changed);
  ~ParentWatch();
  ParentWatch(const ParentWatch&) = delete;
  ParentWatch& operator=(const ParentWatch&) = delete;

  bool viewable() const { return viewable_; }

 private:
  static GdkFilterReturn on_event(GdkXEvent* event, GdkEvent*, gpointer watch);
  void watch_chain();
  void update();

  Display* display_;
  Window parent_;
  std::function<void(bool)> changed_;
  std::vector<Window> chain_;  // the parent and its ancestors below the root
  bool viewable_ = false;
};

}  // namespace zumbak::panel_program
