/*
 * Tracks whether a foreign X window can be seen and how large it is. The constructor installs a
 * GDK event filter, selects structure events on the window and its ancestors, then reads the
 * starting size and state. From then on on_event() turns X events into calls of the two callbacks.
 * Map, unmap and destroy events only prompt a new query in update(), so the stored state comes
 * from the X server and not from the event.
 */
#include "editor/linux/panel_program/parent_watch.h"

#include <algorithm>
#include <utility>

namespace zumbak::panel_program {

ParentWatch::ParentWatch(Display* display, Window parent, std::function<void(bool)> changed,
                         std::function<void(int, int)> resized)
    : display_(display),
      parent_(parent),
      changed_(std::move(changed)),
      resized_(std::move(resized)) {
  // A null window makes the filter see events for windows GDK did not create, as those in the
  // chain may be. Removal must name the same function and data.
  gdk_window_add_filter(nullptr, on_event, this);
  watch_chain();
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, parent_, &attributes) != 0) {
    width_ = attributes.width;
    height_ = attributes.height;
  }
  // viewable_ starts false, so a parent that is already viewable makes this call changed_ before
  // the constructor has returned.
  update();
}

ParentWatch::~ParentWatch() {
  gdk_window_remove_filter(nullptr, on_event, this);
}

void ParentWatch::watch_chain() {
  chain_.clear();
  Window window = parent_;
  while (window != 0) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display_, window, &attributes) == 0) break;
    // Our own mask on the window, with structure events added; other
    // clients' masks are their own.
    XSelectInput(display_, window, attributes.your_event_mask | StructureNotifyMask);
    chain_.push_back(window);
    Window root = 0;
    Window above = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display_, window, &root, &above, &children, &count) == 0) break;
    if (children != nullptr) XFree(children);
    // The root itself is not watched. For a parent P in a frame F on the root, chain_ ends up as
    // P, F.
    if (above == root) break;
    window = above;
  }
}

void ParentWatch::update() {
  XWindowAttributes attributes{};
  // IsViewable already means that the window and its ancestors are mapped, so asking about the
  // parent is enough. A failed query counts as not viewable.
  const bool viewable = XGetWindowAttributes(display_, parent_, &attributes) != 0 &&
                        attributes.map_state == IsViewable;
  if (viewable == viewable_) return;
  viewable_ = viewable;
  changed_(viewable);
}

GdkFilterReturn ParentWatch::on_event(GdkXEvent* x_event, GdkEvent*, gpointer data) {
  auto* self = static_cast<ParentWatch*>(data);
  const auto* event = static_cast<XEvent*>(x_event);
  auto in_chain = [self](Window window) {
    return std::find(self->chain_.begin(), self->chain_.end(), window) != self->chain_.end();
  };
  switch (event->type) {
    case MapNotify:
    case UnmapNotify:
    case DestroyNotify:
      if (in_chain(event->xany.window)) self->update();
      break;
    case ConfigureNotify: {
      const XConfigureEvent& configure = event->xconfigure;
      // Only the parent's size counts; its ancestors' (moves, a window
      // manager's frame) do not.
      if (configure.window != self->parent_) break;
      // Moves send this event too; with an unchanged size they end here.
      if (configure.width == self->width_ && configure.height == self->height_) break;
      self->width_ = configure.width;
      self->height_ = configure.height;
      self->resized_(configure.width, configure.height);
      break;
    }
    case ReparentNotify:
      if (in_chain(event->xreparent.window)) {
        // The new ancestors must be selected before the state is read, or a later unmap of one of
        // them would go unnoticed.
        self->watch_chain();
        self->update();
      }
      break;
    default:
      break;
  }
  return GDK_FILTER_CONTINUE;
}

}  // namespace zumbak::panel_program
