#include "editor/linux/panel_program/panel_window.h"

#include <gdk/gdkx.h>
#include <gtk/gtkx.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace zumbak::panel_program {

namespace pp = panel_protocol;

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

// Answers with status 200 even for an empty body, so the page cannot tell a refused request by its
// status.
void respond_to(WebKitURISchemeRequest* request, std::string_view content_type_view,
                std::string_view body) {
  // The WebKit and libsoup calls need a terminated string, which a string_view does not promise.
  const std::string content_type(content_type_view);
  // g_bytes_new copies the body. That matters because WebKit reads the stream later, while a
  // Response's body points into the frame reader's buffer, which the next feed changes.
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(body.size()));
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
  // The content type alone gives the page no readable header.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes them
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// A request no editor will answer: the page's fetch fails and its next
// cycle goes on as usual.
void refuse(WebKitURISchemeRequest* request) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "no editor");
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// The X server's scale: Xft.dpi / 96 from its resources, else 1.
double x_server_scale(Display* display) {
  // Xlib owns this string and read it when the display was opened, so it must not be freed and
  // does not follow later changes.
  const char* resources = XResourceManagerString(display);
  constexpr char kKey[] = "Xft.dpi:";
  for (const char* at = resources; at != nullptr && *at != '\0';) {
    // Compared only at the start of a line, so the key inside another entry's name or value does
    // not match. The -1 leaves out the terminating zero.
    if (std::strncmp(at, kKey, sizeof kKey - 1) == 0) {
      const double dpi = std::strtod(at + sizeof kKey - 1, nullptr);
      // 144 gives 1.5. Accepted values yield 0.5 to 10; text that is no number parses as 0 and so
      // gives 1.
      return dpi >= 48 && dpi <= 960 ? dpi / 96.0 : 1.0;
    }
    at = std::strchr(at, '\n');
    if (at != nullptr) ++at;
  }
  return 1.0;
}

// Needs GDK's X11 backend and a default display that is already open.
Display* x_display() {
  return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

const char* termination_reason(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "the panel's web process crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "the panel's web process ran out of memory";
    default:
      return "the panel's web process ended";
  }
}

}  // namespace

PanelWindow::PanelWindow(PluginSocket& plugin, uint32_t key, Ended ended)
    : plugin_(plugin), key_(key), ended_(std::move(ended)) {}

std::string PanelWindow::build(WebKitWebContext* context, WebKitSettings* settings,
                               WebKitWebView* related, const std::string& start_address) {
  context_ = WEBKIT_WEB_CONTEXT(g_object_ref(context));
  // Each page has a content manager of its own: a posted text arrives
  // without the view it came from.
  content_ = webkit_user_content_manager_new();
  if (!webkit_user_content_manager_register_script_message_handler(content_, "ipc")) {
    return "WebKit refused the script message handler";
  }
  g_signal_connect(content_, "script-message-received::ipc", G_CALLBACK(on_script_message), this);
  WebKitUserScript* script =
      webkit_user_script_new(kIpcScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);

  // A related view takes the context of the view it relates to, which is
  // `context` too. The settings are given at construction, and are the
  // same for every page: a page made with other settings (hardware
  // acceleration above all) in a web process that already shows one
  // crashes that process as it loads.
  GObject* made =
      related != nullptr
          ? G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings",
                                  settings, "user-content-manager", content_, nullptr))
          : G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings",
                                  settings, "user-content-manager", content_, nullptr));
  view_ = GTK_WIDGET(g_object_ref_sink(made));
  view_alive_ = true;
  g_signal_connect(view_, "destroy", G_CALLBACK(on_widget_destroyed), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(on_web_process_ended), this);
  auto* web_view = WEBKIT_WEB_VIEW(view_);
  handoff_ = std::make_unique<StateHandoff>(web_view);
  start_address_ = start_address;
  return {};
}

PanelWindow::~PanelWindow() {
  closing_ = true;
  handoff_.reset();
  finish_pending();
  release_plug();
  if (view_alive_) {
    g_signal_handlers_disconnect_by_data(view_, this);
    gtk_widget_destroy(view_);
  }
  if (view_ != nullptr) g_object_unref(view_);
  if (content_ != nullptr) {
    g_signal_handlers_disconnect_by_data(content_, this);
    g_object_unref(content_);
  }
  if (context_ != nullptr) g_object_unref(context_);
}

std::string PanelWindow::attach(const Placement& placement) {
  if (!view_alive_) return "the panel's view is gone";
  Display* display = x_display();
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display, placement.parent, &attributes) == 0) {
    return "the parent is not an X11 window of this display";
  }
  release_plug();
  placement_ = placement;
  scale_ = placement.scale > 0 ? placement.scale : x_server_scale(display);

  parent_width_ = 0;
  parent_height_ = 0;
  // A parent the host already made larger than the plug-in's size (as a
  // host that scales only its own windows does at a reopening) is filled.
  const auto wanted_width = std::lround(placement.width * scale_);
  const auto wanted_height = std::lround(placement.height * scale_);
  if (attributes.width >= wanted_width && attributes.height >= wanted_height &&
      (attributes.width > wanted_width || attributes.height > wanted_height)) {
    parent_width_ = attributes.width;
    parent_height_ = attributes.height;
  }

  plug_ = GTK_WIDGET(g_object_ref(gtk_plug_new(placement.parent)));
  plug_alive_ = true;
  g_signal_connect(plug_, "destroy", G_CALLBACK(on_widget_destroyed), this);
  apply_size();
  gtk_container_add(GTK_CONTAINER(plug_), view_);
  shown_ = true;
  gtk_widget_show_all(plug_);
  // A host window that does not speak XEmbed never maps the plug: without
  // this the page sees a 0x0 viewport and no click arrives.
  GdkWindow* plug_window = gtk_widget_get_window(plug_);
  if (plug_window == nullptr) return "GTK did not realise the plug";
  XMapWindow(display, gdk_x11_window_get_xid(plug_window));
  XFlush(display);

  parent_watch_ = std::make_unique<ParentWatch>(
      display, placement.parent, [this](bool) { apply_visibility(); },
      [this](int width, int height) { follow_parent(width, height); });
  apply_visibility();
  // The first load waits for a window to draw in.
  if (!start_address_.empty()) {
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), start_address_.c_str());
    start_address_.clear();
  }
  return {};
}

void PanelWindow::detach() {
  finish_pending();
  release_plug();
  placement_ = Placement{};
}

void PanelWindow::release_plug() {
  parent_watch_.reset();
  if (plug_ == nullptr) return;
  if (plug_alive_) {
    g_signal_handlers_disconnect_by_data(plug_, this);
    if (view_alive_ && gtk_widget_get_parent(view_) == plug_) {
      gtk_container_remove(GTK_CONTAINER(plug_), view_);  // our reference keeps it
    }
    gtk_widget_destroy(plug_);
  }
  g_object_unref(plug_);
  plug_ = nullptr;
  plug_alive_ = false;
}

void PanelWindow::finish_pending() {
  for (auto& [id, request] : pending_) {
    refuse(request);
    g_object_unref(request);
  }
  pending_.clear();
}

void PanelWindow::on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                                    gpointer data) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (value == nullptr || !jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  if (text == nullptr) return;
  static_cast<PanelWindow*>(data)->post(text);
  g_free(text);
}

void PanelWindow::request(WebKitURISchemeRequest* request) {
  const char* path_text = webkit_uri_scheme_request_get_path(request);
  const std::string_view path = path_text != nullptr ? path_text : "";
  if (closing_ || placement_.view == pp::kNoView) return refuse(request);
  if (!pp::fits_to_plugin(path)) return respond_to(request, "text/plain", {});
  const uint32_t id = next_request_++;
  pending_[id] = static_cast<WebKitURISchemeRequest*>(g_object_ref(request));
  if (!plugin_.send_request(placement_.view, id, path)) gtk_main_quit();
}

// The response's texts point into the received frame, so this must run before more bytes are fed
// to the reader.
void PanelWindow::respond(const pp::Response& response) {
  const auto pending = pending_.find(response.id);
  if (pending == pending_.end()) return;
  WebKitURISchemeRequest* request = pending->second;
  // Erased before answering: a second Response with the same id finds nothing and is ignored. The
  // map's reference passes to the local pointer and is released at the end.
  pending_.erase(pending);
  respond_to(request, response.content_type, response.body);
  g_object_unref(request);
}

void PanelWindow::take_state_block(int fd) {
  if (handoff_) {
    handoff_->take_block(fd);
  } else if (fd >= 0) {
    close(fd);
  }
}

void PanelWindow::resize(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return;
  // The size the plug-in already had, said again (hosts repeat it), leaves
  // a window that follows its parent as it is.
  if (width == placement_.width && height == placement_.height && parent_width_ > 0) return;
  placement_.width = width;
  placement_.height = height;
  parent_width_ = 0;
  parent_height_ = 0;
  apply_size();
}

void PanelWindow::set_scale(double scale) {
  const double wanted = scale > 0 ? scale : x_server_scale(x_display());
  if (wanted == scale_) return;
  scale_ = wanted;
  parent_width_ = 0;
  parent_height_ = 0;
  apply_size();
}

void PanelWindow::set_host_visible(bool visible) {
  placement_.visible = visible;
  apply_visibility();
}

void PanelWindow::follow_parent(int width, int height) {
  if (width <= 0 || height <= 0) return;
  parent_width_ = width;
  parent_height_ = height;
  apply_size();
}

void PanelWindow::apply_size() {
  const bool follows_parent = parent_width_ > 0 && parent_height_ > 0;
  // In a parent of its own size the page is zoomed by what the host made
  // of a point, so that it still lays out at (at least) the plug-in's size
  // and the sizes the grip asks for stay in the plug-in's points.
  double zoom = scale_;
  if (follows_parent && placement_.width > 0 && placement_.height > 0) {
    zoom = std::min(parent_width_ / static_cast<double>(placement_.width),
                    parent_height_ / static_cast<double>(placement_.height));
  }
  if (view_alive_ && webkit_web_view_get_zoom_level(WEBKIT_WEB_VIEW(view_)) != zoom) {
    webkit_web_view_set_zoom_level(WEBKIT_WEB_VIEW(view_), zoom);
  }
  if (!plug_alive_) return;
  auto* window = GTK_WINDOW(plug_);
  const auto width =
      follows_parent ? parent_width_ : static_cast<gint>(std::lround(placement_.width * scale_));
  const auto height =
      follows_parent ? parent_height_ : static_cast<gint>(std::lround(placement_.height * scale_));
  // Without a window manager GTK may fall back to the default size while an
  // earlier resize is still on its way; both name the newest size.
  gtk_window_set_default_size(window, width, height);
  gtk_window_resize(window, width, height);
}

void PanelWindow::apply_visibility() {
  const bool show = placement_.visible && (parent_watch_ == nullptr || parent_watch_->viewable());
  if (show == shown_ || !view_alive_) return;
  shown_ = show;
  if (show) {
    gtk_widget_show(view_);
  } else {
    gtk_widget_hide(view_);
  }
}

void PanelWindow::post(std::string_view message) {
  if (placement_.view == pp::kNoView) return;  // kept: no editor hears it
  // A text longer than the protocol carries is dropped.
  if (pp::fits_to_plugin(message) && !plugin_.send_message(placement_.view, message)) {
    gtk_main_quit();
  }
}

void PanelWindow::on_web_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                       gpointer data) {
  auto* self = static_cast<PanelWindow*>(data);
  if (self->closing_) return;
  self->ended_(*self, termination_reason(reason));
}

void PanelWindow::on_widget_destroyed(GtkWidget* widget, gpointer data) {
  auto* self = static_cast<PanelWindow*>(data);
  if (widget == self->plug_) {
    // Before GTK destroys what the plug holds: the page stays for the
    // next opening.
    if (self->view_alive_ && gtk_widget_get_parent(self->view_) == self->plug_) {
      gtk_container_remove(GTK_CONTAINER(self->plug_), self->view_);
    }
    self->plug_alive_ = false;
  }
  if (widget == self->view_) self->view_alive_ = false;
}

}  // namespace zumbak::panel_program
