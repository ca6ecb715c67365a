// zumbak-page-extension.so: loaded by WebKit into the panel's web process
// (the panel program points its web context at the folder beside itself).
// For each page it takes the plug-in's state block from the panel program
// (state_handoff.h), maps it read-only, and gives the page's main frame the
// global `zumbakState`, a frozen object the page can neither replace nor
// delete, with two functions that read the block in place:
//   zumbakState.change()  the block's change number, or null without a block
//   zumbakState.heard()   how many texts the page posted through `ipc` the
//                         plug-in had handled when it wrote the block
//   zumbakState.text()    the state document, or null without a block, when
//                         the block holds none, or when it could not be
//                         read whole just now ("no new state")
// Nothing crosses a process per call.
//
// Threads: the web process's main thread only.

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <cstring>
#include <optional>

#include "editor/linux/page_messages.h"
#include "editor/linux/state_block.h"

namespace {

namespace sb = zumbak::state_block;

using zumbak::page_messages::kStateBlock;
using zumbak::page_messages::kStateBlockWanted;
constexpr char kPageData[] = "zumbak-state-block";

// One page's block, owned by the page.
struct PageBlock {
  std::optional<sb::Reader> reader;

  void take(WebKitUserMessage* message) {
    if (reader || std::strcmp(webkit_user_message_get_name(message), kStateBlock) != 0) return;
    GUnixFDList* list = webkit_user_message_get_fd_list(message);
    if (list == nullptr || g_unix_fd_list_get_length(list) != 1) return;
    const int fd = g_unix_fd_list_get(list, 0, nullptr);  // a copy of ours
    if (fd >= 0) reader = sb::Reader::open(fd);
  }
};

PageBlock* block_of(WebKitWebPage* page) {
  return static_cast<PageBlock*>(g_object_get_data(G_OBJECT(page), kPageData));
}

JSCValue* js_change(gpointer data) {
  const auto* block = static_cast<PageBlock*>(data);
  JSCContext* context = jsc_context_get_current();
  if (!block->reader) return jsc_value_new_null(context);
  return jsc_value_new_number(context, static_cast<double>(block->reader->change()));
}

JSCValue* js_heard(gpointer data) {
  const auto* block = static_cast<PageBlock*>(data);
  JSCContext* context = jsc_context_get_current();
  if (!block->reader) return jsc_value_new_null(context);
  return jsc_value_new_number(context, static_cast<double>(block->reader->heard()));
}

JSCValue* js_text(gpointer data) {
  const auto* block = static_cast<PageBlock*>(data);
  JSCContext* context = jsc_context_get_current();
  const std::optional<sb::Document> document = block->reader ? block->reader->read() : std::nullopt;
  if (!document) return jsc_value_new_null(context);
  GBytes* bytes = g_bytes_new(document->text.data(), document->text.size());
  JSCValue* text = jsc_value_new_string_from_bytes(context, bytes);
  g_bytes_unref(bytes);
  return text;
}

void define_constant(JSCValue* object, const char* name, JSCValue* value) {
  // No flags: neither writable, enumerable nor configurable.
  jsc_value_object_define_property_data(object, name, static_cast<JSCValuePropertyFlags>(0), value);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  PageBlock* block = block_of(page);
  if (block == nullptr || !webkit_frame_is_main_frame(frame)) return;
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* state = jsc_value_new_object(context, nullptr, nullptr);
  JSCValue* change = jsc_value_new_function(context, "change", G_CALLBACK(js_change), block,
                                            nullptr, JSC_TYPE_VALUE, 0);
  JSCValue* heard = jsc_value_new_function(context, "heard", G_CALLBACK(js_heard), block, nullptr,
                                           JSC_TYPE_VALUE, 0);
  JSCValue* text = jsc_value_new_function(context, "text", G_CALLBACK(js_text), block, nullptr,
                                          JSC_TYPE_VALUE, 0);
  define_constant(state, "change", change);
  define_constant(state, "heard", heard);
  define_constant(state, "text", text);
  JSCValue* global = jsc_context_get_global_object(context);
  JSCValue* object_constructor = jsc_value_object_get_property(global, "Object");
  JSCValue* frozen = jsc_value_object_invoke_method(object_constructor, "freeze", JSC_TYPE_VALUE,
                                                    state, G_TYPE_NONE);
  define_constant(global, "zumbakState", state);
  g_clear_object(&frozen);
  g_object_unref(object_constructor);
  g_object_unref(global);
  g_object_unref(text);
  g_object_unref(heard);
  g_object_unref(change);
  g_object_unref(state);
  g_object_unref(context);
}

gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (std::strcmp(webkit_user_message_get_name(message), kStateBlock) != 0) return FALSE;
  if (PageBlock* block = block_of(page)) block->take(message);
  return TRUE;
}

void on_block_reply(GObject* source, GAsyncResult* result, gpointer) {
  auto* page = WEBKIT_WEB_PAGE(source);
  WebKitUserMessage* reply = webkit_web_page_send_message_to_view_finish(page, result, nullptr);
  if (reply == nullptr) return;
  if (PageBlock* block = block_of(page)) block->take(reply);
  g_object_unref(reply);
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_object_set_data_full(G_OBJECT(page), kPageData, new PageBlock,
                         [](gpointer block) { delete static_cast<PageBlock*>(block); });
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
  // The program pushes the block when it comes; this asks for one that came
  // before this process.
  webkit_web_page_send_message_to_view(page, webkit_user_message_new(kStateBlockWanted, nullptr),
                                       nullptr, on_block_reply, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
