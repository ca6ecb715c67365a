#pragma once
// The panel's web view inside the host's window: a WebKitGTK 4.1 view in a
// GtkPlug whose X window is made a child of the host's X11 window. Requests
// on the private scheme go to the plug-in as Request frames and are answered
// when its Response arrives; texts posted through the page's `ipc` go as
// Message frames.
//
// Size and scale: the window is the logical size times the scale in device
// pixels, and the page is zoomed by the scale, so it lays out at its logical
// size and draws sharp. Scale 0 means the X server's own (Xft.dpi / 96).
//
// Visibility: the view is shown while the host says its window is shown and
// the parent window can be seen; otherwise it is hidden, so WebKit marks the
// page hidden and stops drawing it.
//
// Threads: GTK's main thread only. GTK may destroy the plug behind our back
// (the host destroyed its window first): nothing is destroyed twice, and the
// program then waits, windowless, for the plug-in to end it.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "editor/linux/panel_program/parent_watch.h"
#include "editor/linux/panel_program/plugin_socket.h"
#include "editor/linux/panel_program/state_handoff.h"
#include "editor/linux/panel_protocol.h"

namespace zumbak::panel_program {

struct PanelSettings {
  unsigned long parent = 0;
  uint32_t width = 0;  // logical points
  uint32_t height = 0;
  double scale = 0;  // device pixels per point; 0: the X server's own
  std::string scheme;
  std::string start_address;
};

class PanelWindow {
 public:
  PanelWindow(PluginSocket& plugin, PanelSettings settings);
  ~PanelWindow();
  PanelWindow(const PanelWindow&) = delete;
  PanelWindow& operator=(const PanelWindow&) = delete;

  // Builds the window and starts loading; empty, or why it cannot.
  std::string build();

  void respond(const panel_protocol::Response& response);
  void resize(uint32_t width, uint32_t height);
  void set_scale(double scale);
  void set_host_visible(bool visible);
  // The plug-in's state block for the page (-1: none); see StateHandoff.
  void take_state_block(int fd);
  // The program is ending: the page's end is no failure.
  void closing() { closing_ = true; }

 private:
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer window);
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer window);
  static void on_web_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                   gpointer window);
  static void on_widget_destroyed(GtkWidget* widget, gpointer window);
  void apply_size();
  void apply_visibility();

  PluginSocket& plugin_;
  PanelSettings settings_;
  double scale_ = 1.0;  // in effect
  bool host_visible_ = true;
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
