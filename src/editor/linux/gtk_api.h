#pragma once
// The GTK 3, GDK, GLib, WebKitGTK 4.1 and Xlib functions the Linux web view
// uses, looked up at run time from the system's libraries the first time an
// editor opens. The plug-in binaries link none of these libraries, so a host
// that only scans or plays the plug-in never loads them, and a machine
// without them still loads the plug-in (the editor then fails to embed).
//
// The headers are included for the types only: every call goes through the
// table, and the build links with --no-undefined, so a direct call (or a
// GTK cast macro, which calls a type function) fails to link.
//
// Threads: `load_gtk_api` runs on the thread that opens an editor; the
// table is written once, before it is handed out, and only read after.

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <string>
#include <variant>

namespace zumbak::linux_view {

// Every function of the table, as X(name).
#define ZUMBAK_GTK_FUNCTIONS(X)                                  \
  /* GLib, GObject, GIO */                                       \
  X(g_main_context_pending)                                      \
  X(g_main_context_iteration)                                    \
  X(g_free)                                                      \
  X(g_object_new)                                                \
  X(g_object_ref)                                                \
  X(g_object_ref_sink)                                           \
  X(g_object_unref)                                              \
  X(g_signal_connect_data)                                       \
  X(g_signal_handler_disconnect)                                 \
  X(g_bytes_new)                                                 \
  X(g_bytes_unref)                                               \
  X(g_memory_input_stream_new_from_bytes)                        \
  /* GTK and GDK */                                              \
  X(gtk_disable_setlocale)                                       \
  X(gdk_set_allowed_backends)                                    \
  X(gtk_init_check)                                              \
  X(gdk_display_get_default)                                     \
  X(gdk_display_sync)                                            \
  X(gdk_x11_display_error_trap_push)                             \
  X(gdk_x11_display_error_trap_pop_ignored)                      \
  X(gdk_x11_display_get_xdisplay)                                \
  X(gdk_x11_window_get_xid)                                      \
  X(gtk_plug_new)                                                \
  X(gtk_container_add)                                           \
  X(gtk_window_set_default_size)                                 \
  X(gtk_window_resize)                                           \
  X(gtk_widget_show_all)                                         \
  X(gtk_widget_get_window)                                       \
  X(gtk_widget_destroy)                                          \
  X(XGetWindowAttributes)                                        \
  X(XMapWindow)                                                  \
  X(XFlush)                                                      \
  /* WebKitGTK, JavaScriptCore, libsoup */                       \
  X(webkit_web_context_new)                                      \
  X(webkit_web_context_register_uri_scheme)                      \
  X(webkit_user_content_manager_new)                             \
  X(webkit_user_content_manager_register_script_message_handler) \
  X(webkit_user_content_manager_add_script)                      \
  X(webkit_user_script_new)                                      \
  X(webkit_user_script_unref)                                    \
  X(webkit_web_view_get_type)                                    \
  X(webkit_web_view_get_settings)                                \
  X(webkit_web_view_load_uri)                                    \
  X(webkit_settings_set_hardware_acceleration_policy)            \
  X(webkit_javascript_result_get_js_value)                       \
  X(jsc_value_is_string)                                         \
  X(jsc_value_to_string)                                         \
  X(webkit_uri_scheme_request_get_path)                          \
  X(webkit_uri_scheme_request_finish_with_response)              \
  X(webkit_uri_scheme_response_new)                              \
  X(webkit_uri_scheme_response_set_status)                       \
  X(webkit_uri_scheme_response_set_content_type)                 \
  X(webkit_uri_scheme_response_set_http_headers)                 \
  X(soup_message_headers_new)                                    \
  X(soup_message_headers_append)

struct GtkApi {
#define ZUMBAK_GTK_MEMBER(name) decltype(&::name) name = nullptr;
  ZUMBAK_GTK_FUNCTIONS(ZUMBAK_GTK_MEMBER)
#undef ZUMBAK_GTK_MEMBER
};

// The table, loaded on the first call; later calls answer the same table or
// the same reason. The libraries are never unloaded (GLib cannot be).
using GtkApiResult = std::variant<const GtkApi*, std::string>;
GtkApiResult load_gtk_api();

}  // namespace zumbak::linux_view
