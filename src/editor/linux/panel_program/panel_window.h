#pragma once
// One panel page: a WebKitGTK 4.1 view of the panel, shown in a GtkPlug
// whose X window is made a child of the host's X11 window while an editor
// is open, and kept, hidden and out of any window, between openings.
// Requests on the private scheme go to the plug-in as Request frames of the
// page's view and are answered when its Response arrives; texts posted
// through the page's `ipc` go as Message frames.
//
// Size and scale: the window is the logical size times the scale in device
// pixels, and the page is zoomed by the scale, so it lays out at its logical
// size and draws sharp. Scale 0 means the X server's own (Xft.dpi / 96).
// The window also follows its parent: when the host resizes the parent
// without a word to the plug-in (a host scaling its own windows only, a
// window manager's resize), the window takes the parent's size, and the
// page fits itself into it, zoomed by the parent's device pixels per
// plug-in point (the smaller of width and height), so that it still lays
// out at the plug-in's size and asks for sizes in its points. Whichever
// came last wins: a new size from the plug-in, or the parent's. A parent
// that is already larger than the plug-in's size when the page is attached
// is filled at once.
//
// Visibility: the view is shown while the host says its window is shown and
// the parent window can be seen; otherwise it is hidden, so WebKit marks the
// page hidden and it stops drawing and polling. A kept page is out of any
// window, so hidden too; shown again, it resumes at once.
//
// Threads: GTK's main thread only. GTK may destroy the plug behind our back
// (the host destroyed its window first): the view is taken out of it before
// it goes, so the page can be kept all the same, and nothing is destroyed
// twice.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "editor/linux/panel_program/parent_watch.h"
#include "editor/linux/panel_program/plugin_socket.h"
#include "editor/linux/panel_program/state_handoff.h"
#include "editor/linux/panel_protocol.h"

namespace zumbak::panel_program {

// Where and how an opening shows the page.
struct Placement {
  uint32_t view = 0;
  unsigned long parent = 0;
  uint32_t width = 0;  // logical points
  uint32_t height = 0;
  double scale = 0;  // device pixels per point; 0: the X server's own
  bool visible = true;
};

class PanelWindow {
 public:
  // Called when WebKit's web process under the page ended, with the reason.
  using Ended = std::function<void(PanelWindow&, const char* reason)>;

  PanelWindow(PluginSocket& plugin, uint32_t key, Ended ended);
  ~PanelWindow();
  PanelWindow(const PanelWindow&) = delete;
  PanelWindow& operator=(const PanelWindow&) = delete;

  // Builds the view in `context` with `settings`, which every page shares
  // (the scheme's requests of this page come to `request`); with `related`,
  // a live view of another page, the page joins that page's web process,
  // else it starts one. Empty, or why it cannot.
  std::string build(WebKitWebContext* context, WebKitSettings* settings, WebKitWebView* related,
                    const std::string& start_address);
  // Shows the page in the parent for the placement's view; empty, or why
  // it cannot (the page then stays kept).
  std::string attach(const Placement& placement);
  // Takes the page out of its parent: it stays, hidden, with no view.
  void detach();

  // A request on the scheme from this page.
  void request(WebKitURISchemeRequest* request);
  void respond(const panel_protocol::Response& response);
  // A text the page posted.
  void post(std::string_view text);
  void resize(uint32_t width, uint32_t height);
  void set_scale(double scale);
  void set_host_visible(bool visible);
  // The plug-in's state block for the page (-1: none); see StateHandoff.
  void take_state_block(int fd);
  // The program is ending: the page's end is no failure.
  void closing() { closing_ = true; }

  WebKitWebView* web_view() const { return view_alive_ ? WEBKIT_WEB_VIEW(view_) : nullptr; }
  uint32_t key() const { return key_; }
  uint32_t view() const { return placement_.view; }  // 0 while kept

 private:
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer window);
  static void on_web_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                   gpointer window);
  static void on_widget_destroyed(GtkWidget* widget, gpointer window);
  void release_plug();
  void finish_pending();
  void apply_size();
  void apply_visibility();
  void follow_parent(int width, int height);

  PluginSocket& plugin_;
  uint32_t key_;
  Ended ended_;
  Placement placement_;
  std::string start_address_;  // until the first attach loads it
  double scale_ = 1.0;         // in effect
  // The parent's size in device pixels while the window follows it rather
  // than the plug-in's size; 0 x 0 otherwise.
  int parent_width_ = 0;
  int parent_height_ = 0;
  bool shown_ = true;
  bool closing_ = false;
  std::map<uint32_t, WebKitURISchemeRequest*> pending_;  // our references
  uint32_t next_request_ = 1;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GtkWidget* plug_ = nullptr;  // our reference, also after GTK destroyed it
  GtkWidget* view_ = nullptr;  // likewise
  bool plug_alive_ = false;
  bool view_alive_ = false;
  std::unique_ptr<ParentWatch> parent_watch_;
  std::unique_ptr<StateHandoff> handoff_;
};

}  // namespace zumbak::panel_program
