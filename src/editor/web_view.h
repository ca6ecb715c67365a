#pragma once
// The platform's web view, as the editor sees it: a child view inside the
// host's window that loads one start address, answers every request on one
// private URL scheme through a callback, and hands each text the page posts
// through its global `ipc.postMessage` to another callback.
//
// Threads: everything here runs on the host's main thread; the callbacks are
// called there, one at a time, and never after the view is released.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace zumbak {

// The host's parent window. Only X11 windows can be embedded into so far;
// other kinds reach the failure path.
struct ParentWindow {
  enum class Kind : uint8_t { X11, Cocoa, Win32 } kind = Kind::X11;
  uintptr_t handle = 0;
};

struct ViewBounds {
  uint32_t width = 0;
  uint32_t height = 0;
};

// Status 200 with exactly one "Content-Type" header.
struct SchemeResponse {
  std::string_view content_type;  // a constant text
  std::string body;
};

struct WebViewSettings {
  std::string scheme;  // "zumbak"
  // Called for every request on the scheme with the URL's path (no query).
  std::function<SchemeResponse(std::string_view path)> scheme_handler;
  // Called once per text the page posts, in posting order.
  std::function<void(std::string_view text)> message_handler;
  std::string start_address;
  ViewBounds bounds;
};

class WebView {
 public:
  // Releasing the view takes it out of the parent; no callback runs after.
  virtual ~WebView() = default;
  virtual void resize(ViewBounds bounds) = 0;
  // Drives the platform's event loop for the view (GLib on Linux); the
  // format calls it from the host's timer on the main thread.
  virtual void pump() = 0;
};

// A view created inside `parent`, or the readable reason why not.
using WebViewResult = std::variant<std::unique_ptr<WebView>, std::string>;
WebViewResult create_child_view(ParentWindow parent, WebViewSettings settings);

}  // namespace zumbak
