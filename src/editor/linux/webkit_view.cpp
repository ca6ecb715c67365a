#include "editor/linux/webkit_view.h"

#include <gdk/gdkx.h>

#include <string>
#include <utility>

namespace zumbak::linux_view {

namespace {

// Defines, before any page script runs, the read-only global `ipc` whose
// `postMessage(text)` hands the text to the script message handler "ipc".
// The page can neither replace nor delete it.
constexpr char kIpcScript[] = R"js((function () {
  const channel = window.webkit.messageHandlers.ipc;
  const ipc = Object.freeze({
    postMessage(text) { channel.postMessage(String(text)); },
  });
  Object.defineProperty(window, "ipc", {
    value: ipc, writable: false, enumerable: false, configurable: false,
  });
})();)js";

void respond(const GtkApi& gtk, WebKitURISchemeRequest* request, const SchemeResponse& answer) {
  const std::string content_type(answer.content_type);
  GBytes* bytes = gtk.g_bytes_new(answer.body.data(), answer.body.size());
  GInputStream* stream = gtk.g_memory_input_stream_new_from_bytes(bytes);
  gtk.g_bytes_unref(bytes);
  WebKitURISchemeResponse* response =
      gtk.webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
  gtk.g_object_unref(stream);
  gtk.webkit_uri_scheme_response_set_status(response, 200, "OK");
  gtk.webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  // The content type alone gives the page no readable header.
  SoupMessageHeaders* headers = gtk.soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  gtk.soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  gtk.webkit_uri_scheme_response_set_http_headers(response, headers);  // takes them
  gtk.webkit_uri_scheme_request_finish_with_response(request, response);
  gtk.g_object_unref(response);
}

template <typename Callback>
gulong connect(const GtkApi& gtk, gpointer instance, const char* signal, Callback callback,
               gpointer data) {
  return gtk.g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(callback), data,
                                   nullptr, static_cast<GConnectFlags>(0));
}

}  // namespace

WebViewResult WebKitChildView::create(const GtkApi& gtk, unsigned long parent,
                                      WebViewSettings settings) {
  std::unique_ptr<WebKitChildView> view(new WebKitChildView(gtk, std::move(settings)));
  std::string why = view->build(parent);
  if (!why.empty()) return why;
  return std::unique_ptr<WebView>(std::move(view));
}

WebKitChildView::WebKitChildView(const GtkApi& gtk, WebViewSettings settings)
    : gtk_(gtk), settings_(std::move(settings)), x_errors_(gtk) {}

std::string WebKitChildView::build(unsigned long parent) {
  Display* display = gtk_.gdk_x11_display_get_xdisplay(gtk_.gdk_display_get_default());
  XWindowAttributes attributes{};
  if (gtk_.XGetWindowAttributes(display, parent, &attributes) == 0) {
    return "the parent is not an X11 window of this display";
  }

  context_ = gtk_.webkit_web_context_new();
  link_ = new SchemeLink{this};
  gtk_.webkit_web_context_register_uri_scheme(
      context_, settings_.scheme.c_str(), on_scheme_request, link_,
      [](gpointer link) { delete static_cast<SchemeLink*>(link); });

  content_ = gtk_.webkit_user_content_manager_new();
  if (!gtk_.webkit_user_content_manager_register_script_message_handler(content_, "ipc")) {
    return "WebKit refused the script message handler";
  }
  message_signal_ =
      connect(gtk_, content_, "script-message-received::ipc", on_script_message, this);
  WebKitUserScript* script =
      gtk_.webkit_user_script_new(kIpcScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  gtk_.webkit_user_content_manager_add_script(content_, script);
  gtk_.webkit_user_script_unref(script);

  // GLib defines g_object_ref and g_object_ref_sink as macros as well: the
  // parentheses call the table's functions.
  view_ = static_cast<GtkWidget*>((gtk_.g_object_ref_sink)(
      gtk_.g_object_new(gtk_.webkit_web_view_get_type(), "web-context", context_,
                        "user-content-manager", content_, nullptr)));
  if (view_ == nullptr) return "WebKit could not create a web view";
  view_alive_ = true;
  view_destroy_signal_ = connect(gtk_, view_, "destroy", on_widget_destroyed, this);
  // Software compositing costs far less CPU than GL emulated in software.
  gtk_.webkit_settings_set_hardware_acceleration_policy(
      gtk_.webkit_web_view_get_settings(reinterpret_cast<WebKitWebView*>(view_)),
      WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  plug_ = static_cast<GtkWidget*>((gtk_.g_object_ref)(gtk_.gtk_plug_new(parent)));
  if (plug_ == nullptr) return "GTK could not create a plug";
  plug_alive_ = true;
  plug_destroy_signal_ = connect(gtk_, plug_, "destroy", on_widget_destroyed, this);
  GtkWindow* window = reinterpret_cast<GtkWindow*>(plug_);
  gtk_.gtk_window_set_default_size(window, static_cast<gint>(settings_.bounds.width),
                                   static_cast<gint>(settings_.bounds.height));
  gtk_.gtk_container_add(reinterpret_cast<GtkContainer*>(plug_), view_);
  gtk_.gtk_widget_show_all(plug_);
  // A host window that does not speak XEmbed never maps the plug: without
  // this the page sees a 0x0 viewport and no click arrives.
  GdkWindow* plug_window = gtk_.gtk_widget_get_window(plug_);
  if (plug_window == nullptr) return "GTK did not realise the plug";
  gtk_.XMapWindow(display, gtk_.gdk_x11_window_get_xid(plug_window));
  gtk_.XFlush(display);

  gtk_.webkit_web_view_load_uri(reinterpret_cast<WebKitWebView*>(view_),
                                settings_.start_address.c_str());
  return {};
}

WebKitChildView::~WebKitChildView() {
  if (link_ != nullptr) link_->view = nullptr;
  if (message_signal_ != 0) gtk_.g_signal_handler_disconnect(content_, message_signal_);
  if (view_alive_) gtk_.g_signal_handler_disconnect(view_, view_destroy_signal_);
  if (plug_alive_) {
    gtk_.g_signal_handler_disconnect(plug_, plug_destroy_signal_);
    gtk_.gtk_widget_destroy(plug_);  // takes the view with it
  } else if (view_alive_) {
    gtk_.gtk_widget_destroy(view_);
  }
  if (view_ != nullptr) gtk_.g_object_unref(view_);
  if (plug_ != nullptr) gtk_.g_object_unref(plug_);
  if (content_ != nullptr) gtk_.g_object_unref(content_);
  if (context_ != nullptr) gtk_.g_object_unref(context_);
  gtk_.XFlush(gtk_.gdk_x11_display_get_xdisplay(gtk_.gdk_display_get_default()));
  // WebKit lets go of the context, and its helper processes end, from
  // GLib's queue; with no view left nothing else would pump it.
  pump_gtk();
}

void WebKitChildView::resize(ViewBounds bounds) {
  if (!plug_alive_ || bounds.width == 0 || bounds.height == 0) return;
  GtkWindow* window = reinterpret_cast<GtkWindow*>(plug_);
  const auto width = static_cast<gint>(bounds.width);
  const auto height = static_cast<gint>(bounds.height);
  // Without a window manager GTK may fall back to the default size while an
  // earlier resize is still on its way; both name the newest size.
  gtk_.gtk_window_set_default_size(window, width, height);
  gtk_.gtk_window_resize(window, width, height);
}

void WebKitChildView::on_scheme_request(WebKitURISchemeRequest* request, gpointer link) {
  const GtkApi& gtk = *std::get<const GtkApi*>(load_gtk_api());
  WebKitChildView* self = static_cast<SchemeLink*>(link)->view;
  SchemeResponse answer{"text/plain", {}};
  if (self != nullptr) {
    const char* path = gtk.webkit_uri_scheme_request_get_path(request);
    try {
      answer = self->settings_.scheme_handler(path != nullptr ? path : "");
    } catch (...) {
      // Nothing may unwind into WebKit; the page gets an empty document.
      answer = SchemeResponse{"text/plain", {}};
    }
  }
  respond(gtk, request, answer);
}

void WebKitChildView::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                        gpointer view) {
  const GtkApi& gtk = static_cast<WebKitChildView*>(view)->gtk_;
  JSCValue* value = gtk.webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !gtk.jsc_value_is_string(value)) return;
  char* text = gtk.jsc_value_to_string(value);
  if (text == nullptr) return;
  const std::string message(text);
  gtk.g_free(text);
  try {
    static_cast<WebKitChildView*>(view)->settings_.message_handler(message);
  } catch (...) {
    // A message that cannot be handled is dropped; nothing unwinds into GTK.
  }
}

void WebKitChildView::on_widget_destroyed(GtkWidget* widget, gpointer view) {
  auto* self = static_cast<WebKitChildView*>(view);
  if (widget == self->plug_) self->plug_alive_ = false;
  if (widget == self->view_) self->view_alive_ = false;
}

}  // namespace zumbak::linux_view
