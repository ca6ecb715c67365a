/*
 * Opens one X connection per XParent and drives a single window over it, either one it creates or
 * another program's. Each call that changes the window ends in XSync, so the server has handled
 * the request before the test goes on. A zero window_ marks "no window", and the window calls then
 * return without touching display_. Pixels are read from the root window by capture(), which
 * pixel() and save_ppm() share, each freeing the image it gets.
 */
#include "editor_e2e/x_parent.h"

#include <X11/Xutil.h>

#include <cstdio>
#include <memory>

namespace zumbak::testing {

XParent::XParent(uint32_t width, uint32_t height) {
  display_ = XOpenDisplay(nullptr);
  // Without an X server window_ stays 0, so ok() is false and later calls do nothing.
  if (display_ == nullptr) return;
  const int screen = DefaultScreen(display_);
  window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, width, height, 0,
                                BlackPixel(display_, screen), WhitePixel(display_, screen));
  XSelectInput(display_, window_, StructureNotifyMask);
  XMapWindow(display_, window_);
  XSync(display_, False);
}

XParent::XParent(unsigned long foreign) : window_(foreign), owned_(false) {
  display_ = XOpenDisplay(nullptr);
}

XParent::~XParent() {
  // The window goes before the connection, since destroy() still needs display_.
  if (owned_) destroy();
  if (display_ != nullptr) XCloseDisplay(display_);
}

void XParent::resize(uint32_t width, uint32_t height) {
  if (window_ == 0) return;
  XResizeWindow(display_, window_, width, height);
  XSync(display_, False);
}

void XParent::move(int x, int y) {
  if (window_ == 0) return;
  XMoveWindow(display_, window_, x, y);
  XSync(display_, False);
}

void XParent::unmap() {
  if (window_ == 0) return;
  XUnmapWindow(display_, window_);
  XSync(display_, False);
}

void XParent::map() {
  if (window_ == 0) return;
  XMapWindow(display_, window_);
  XSync(display_, False);
}

std::pair<uint32_t, uint32_t> XParent::child_size() {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (window_ == 0 || XQueryTree(display_, window_, &root, &parent, &children, &count) == 0) {
    return {0, 0};
  }
  std::pair<uint32_t, uint32_t> size{0, 0};
  XWindowAttributes a{};
  // children[0] is the lowest in stacking order, so the size is only unambiguous with a single
  // child.
  if (count > 0 && XGetWindowAttributes(display_, children[0], &a) != 0) {
    size = {static_cast<uint32_t>(a.width), static_cast<uint32_t>(a.height)};
  }
  if (children != nullptr) XFree(children);
  return size;
}

void XParent::destroy() {
  if (window_ == 0) return;
  XDestroyWindow(display_, window_);
  XSync(display_, False);
  // Zero turns later calls, the destructor's included, into no-ops instead of requests on a dead
  // window.
  window_ = 0;
}

void XParent::drain_events() {
  if (display_ == nullptr) return;
  // XNextEvent blocks on an empty queue, hence the XPending check before each one. The events are
  // dropped.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
  }
}

XImage* XParent::capture(int x, int y, unsigned width, unsigned height) {
  if (window_ == 0) return nullptr;
  XWindowAttributes a{};
  if (XGetWindowAttributes(display_, window_, &a) == 0) return nullptr;
  // The root window's pixels over the parent: the embedded child's too.
  Window child = 0;
  int root_x = 0;
  int root_y = 0;
  // x and y count from the window's corner but XGetImage reads the root, so they are translated
  // first. The area must lie on the screen, and a window lying on top is photographed too. The
  // caller frees the image.
  XTranslateCoordinates(display_, window_, a.root, x, y, &root_x, &root_y, &child);
  return XGetImage(display_, a.root, root_x, root_y, width, height, AllPlanes, ZPixmap);
}

uint32_t XParent::pixel(int x, int y) {
  XImage* image = capture(x, y, 1, 1);
  if (image == nullptr) return 0;
  // Keeps the low 24 bits, dropping any padding or alpha byte. A result of 0 means black or no
  // image.
  const auto colour = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xffffff);
  XDestroyImage(image);
  return colour;
}

bool XParent::save_ppm(const std::string& path) {
  XWindowAttributes a{};
  if (window_ == 0 || XGetWindowAttributes(display_, window_, &a) == 0) return false;
  XImage* image = capture(0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height));
  if (image == nullptr) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  bool written = file != nullptr;
  if (written) {
    std::fprintf(file.get(), "P6\n%d %d\n255\n", a.width, a.height);
    for (int row = 0; row < a.height; ++row) {
      for (int col = 0; col < a.width; ++col) {
        const unsigned long pixel = XGetPixel(image, col, row);
        const unsigned char rgb[3] = {static_cast<unsigned char>((pixel >> 16) & 0xff),
                                      static_cast<unsigned char>((pixel >> 8) & 0xff),
                                      static_cast<unsigned char>(pixel & 0xff)};
        // Once a write fails, written stays false and the remaining pixels are skipped. A pixel
        // 0x112233 goes out as the bytes 11 22 33.
        written = written && std::fwrite(rgb, 1, 3, file.get()) == 3;
      }
    }
  }
  XDestroyImage(image);
  return written;
}

}  // namespace zumbak::testing
