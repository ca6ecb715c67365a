#pragma once
// The platform's web view, as the editor sees it: a child view inside the
// host's window that loads one start address, answers every request on one
// private URL scheme through a callback, and hands each text the page posts
// through its global `ipc.postMessage` to another callback.
//
// Threads: a view is made and released on the host's main thread. `pump`,
// `resize`, `set_scale` and `set_visible` run on whichever thread the host's
// timer or descriptor callbacks arrive on, one call at a time; the callbacks
// are called from inside `pump`, one at a time, and never after the view is
// released.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zumbak {

// The host's parent window. Only X11 windows can be embedded into so far;
// other kinds reach the failure path.
struct ParentWindow {
  enum class Kind : uint8_t { X11, Cocoa, Win32 } kind = Kind::X11;
  uintptr_t handle = 0;
  // Device pixels per logical point, as the host told it; 0 when the host
  // said nothing and the platform's own setting holds.
  double scale = 0;
};

struct ViewBounds {
  uint32_t width = 0;
  uint32_t height = 0;
};

// A state document and its change number (see StatePublisher); the text
// is valid until the next call that made it.
struct PublishedState {
  std::string_view document;
  uint64_t change;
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
  // Called at most once, from inside `pump`, when a view that was made stops
  // working (its process ended, it stopped answering), with the reason.
  // The view then stays empty until it is released.
  std::function<void(std::string_view reason)> failure_handler;
  // Called from inside `pump` by a view that hands the page its state
  // itself, without a request per poll: the state document when it changed
  // since the last call (always at the first), else null. The scheme's
  // state document stays for pages that cannot take it that way.
  std::function<std::optional<PublishedState>()> state_update;
  std::string start_address;
  ViewBounds bounds;  // logical points
  // What the view shows the state of (the plug-in instance): a platform
  // may keep a closed view's page for the next opening of the same one.
  // Only its identity counts; null for none.
  std::shared_ptr<const void> instance;
};

class WebView {
 public:
  // Releasing the view takes it out of the parent; no callback runs after.
  virtual ~WebView() = default;
  // The new size in logical points.
  virtual void resize(ViewBounds bounds) = 0;
  // The host's new scale (device pixels per logical point, 0 for the
  // platform's own): the view keeps its logical size and draws sharper.
  virtual void set_scale(double) {}
  // The host showed or hid its window without closing the editor; a hidden
  // view does no work.
  virtual void set_visible(bool) {}
  // Does the view's pending work without blocking: answers the page's
  // requests and hands its messages to the callbacks. The format calls it
  // from the host's timer, and whenever `pump_fd` becomes readable.
  virtual void pump() = 0;
  // A descriptor that becomes readable when `pump` has work, for hosts that
  // watch descriptors; -1 when the view has none.
  virtual int pump_fd() const { return -1; }
};

// A view created inside `parent`, or the readable reason why not.
using WebViewResult = std::variant<std::unique_ptr<WebView>, std::string>;
WebViewResult create_child_view(ParentWindow parent, WebViewSettings settings);

// Empty when views of `kind` can be made here now; otherwise the readable
// reason why not (no display, no web view on this platform). Cheap, and
// loads nothing: formats ask it before they accept a window from the host.
std::string child_view_obstacle(ParentWindow::Kind kind);

}  // namespace zumbak
