#pragma once
// The Linux web view: a WebKitGTK 4.1 view inside a GtkPlug whose X window
// is a child of the host's X11 window. Each view has its own web context,
// so the private scheme is registered exactly once per context and all of
// WebKit's helper processes for the view end when it is released.
//
// Threads: created, resized, pumped and released on GTK's thread (the
// host's main thread); the scheme and message callbacks run there, inside
// `pump`. Release may also find the view already destroyed by GTK (the host
// destroyed its window first); nothing is then destroyed twice.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "editor/linux/gtk_api.h"
#include "editor/linux/gtk_runtime.h"
#include "editor/web_view.h"

namespace zumbak::linux_view {

class WebKitChildView final : public WebView {
 public:
  // The view embedded into the X11 window `parent`, or why not.
  static WebViewResult create(const GtkApi& gtk, unsigned long parent, WebViewSettings settings);

  ~WebKitChildView() override;
  void resize(ViewBounds bounds) override;
  void pump() override { pump_gtk(); }

 private:
  // The scheme handler's user data. The web context may hold it (and call
  // the handler) for a while after the view is gone; it then answers with
  // an empty document, and the context frees it.
  struct SchemeLink {
    WebKitChildView* view;
  };

  WebKitChildView(const GtkApi& gtk, WebViewSettings settings);
  std::string build(unsigned long parent);

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer link);
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                gpointer view);
  static void on_widget_destroyed(GtkWidget* widget, gpointer view);

  const GtkApi& gtk_;
  WebViewSettings settings_;
  XErrorTrap x_errors_;
  SchemeLink* link_ = nullptr;
  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GtkWidget* plug_ = nullptr;  // our reference, also after GTK destroyed it
  GtkWidget* view_ = nullptr;  // likewise
  bool plug_alive_ = false;
  bool view_alive_ = false;
  gulong message_signal_ = 0;
  gulong plug_destroy_signal_ = 0;
  gulong view_destroy_signal_ = 0;
};

}  // namespace zumbak::linux_view
