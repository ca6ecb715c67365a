#pragma once
// A host's parent window for editor tests: a plain Xlib window on its own
// connection (as a host has), which speaks no XEmbed. It can be resized,
// hidden, destroyed behind the editor's back, and photographed; another
// program's window can be photographed too.

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <utility>

namespace zumbak::testing {

class XParent {
 public:
  XParent(uint32_t width, uint32_t height);
  // Another program's window, looked at and never destroyed.
  explicit XParent(unsigned long foreign);
  ~XParent();
  XParent(const XParent&) = delete;
  XParent& operator=(const XParent&) = delete;

  bool ok() const { return window_ != 0; }
  unsigned long window() const { return window_; }
  void resize(uint32_t width, uint32_t height);
  // Moves the window to (x, y) on the screen.
  void move(int x, int y);
  // Hides and shows the window as a host hides its editor without closing it.
  void unmap();
  void map();
  // The size of the window's first child (the embedded editor), or 0 x 0.
  std::pair<uint32_t, uint32_t> child_size();
  // Destroys the window now; the destructor then has nothing left to do.
  void destroy();
  // Handles the host's own pending X events.
  void drain_events();
  // The colour (0xRRGGBB) shown at a point of the window, child windows
  // included.
  uint32_t pixel(int x, int y);
  // Writes the window's pixels as a binary PPM; false if it cannot.
  bool save_ppm(const std::string& path);

 private:
  // The screen's pixels under the window, or null.
  XImage* capture(int x, int y, unsigned width, unsigned height);

  Display* display_ = nullptr;
  Window window_ = 0;
  bool owned_ = true;
};

}  // namespace zumbak::testing
