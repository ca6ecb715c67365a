/*
 * Passes a file descriptor to the web process of one web view inside a WebKit user message.
 * take_block() pushes it on arrival and on_user_message() sends it as a reply; both build the
 * message with block_message(). The descriptor stays open in fd_ so that it can be sent any number
 * of times.
 */
#include "editor/linux/panel_program/state_handoff.h"

#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include "editor/linux/page_messages.h"

namespace zumbak::panel_program {

namespace {

constexpr char kExtensionsFolder[] = "zumbak-panel-extensions";

}  // namespace

std::string page_extensions_folder() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !self.is_absolute()) return {};
  const std::filesystem::path folder = self.parent_path() / kExtensionsFolder;
  return std::filesystem::is_directory(folder, error) ? folder.string() : std::string();
}

StateHandoff::StateHandoff(WebKitWebView* view) : view_(view) {
  g_signal_connect(view_, "user-message-received", G_CALLBACK(on_user_message), this);
}

StateHandoff::~StateHandoff() {
  // The handler was connected with this object as its data, so it must go before the object does.
  // No reference to the view is held, so the view must still exist here.
  g_signal_handlers_disconnect_by_data(view_, this);
  if (fd_ >= 0) close(fd_);
}

void StateHandoff::take_block(int fd) {
  // A missing descriptor leaves an earlier block in place.
  if (fd < 0) return;
  // Messages built earlier carry their own copies, so closing this one does not affect them.
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  if (WebKitUserMessage* message = block_message()) {
    webkit_web_view_send_message_to_page(view_, message, nullptr, nullptr, nullptr);
  }
}

WebKitUserMessage* StateHandoff::block_message() const {
  if (fd_ < 0) return nullptr;
  GUnixFDList* list = g_unix_fd_list_new();
  // The list holds a copy, which WebKit sends and then closes.
  const bool added = g_unix_fd_list_append(list, fd_, nullptr) >= 0;
  WebKitUserMessage* message =
      added ? webkit_user_message_new_with_fd_list(page_messages::kStateBlock, nullptr, list)
            : nullptr;
  // Drops this function's reference only; a message that was built holds its own.
  g_object_unref(list);
  return message;
}

gboolean StateHandoff::on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  auto* self = static_cast<StateHandoff*>(data);
  // FALSE leaves messages of other names to other handlers.
  if (std::strcmp(webkit_user_message_get_name(message), page_messages::kStateBlockWanted) != 0)
    return FALSE;
  WebKitUserMessage* reply = self->block_message();
  // Without a block yet the page hears "none" now and gets it pushed later.
  webkit_user_message_send_reply(
      message,
      reply != nullptr ? reply : webkit_user_message_new(page_messages::kStateBlock, nullptr));
  return TRUE;
}

}  // namespace zumbak::panel_program
