#pragma once
// Hands the plug-in's state block (state_block.h) on to the page's web
// process, where the page extension (page_extension/) maps it read-only and
// gives the page its state without a request per poll.
//
// The block goes as a WebKit user message carrying the descriptor
// (page_messages.h): pushed to the page when it arrives from the plug-in,
// and sent again as the reply whenever the page's extension asks for it (a new web process, or one
// that started before the block came). A page that never gets it asks for "state" through the
// scheme.
//
// Threads: GTK's main thread only.

#include <webkit2/webkit2.h>

#include <string>

namespace zumbak::panel_program {

// The folder of web-process extensions beside this program's own file
// (/proc/self/exe), or "" when it has none.
std::string page_extensions_folder();

class StateHandoff {
 public:
  explicit StateHandoff(WebKitWebView* view);
  ~StateHandoff();
  StateHandoff(const StateHandoff&) = delete;
  StateHandoff& operator=(const StateHandoff&) = delete;

  // Takes `fd` (-1: none came), replacing an earlier block, and pushes it
  // to the page.
  void take_block(int fd);

 private:
  static gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer self);
  // The block message with a copy of the descriptor, or null without one.
  WebKitUserMessage* block_message() const;

  WebKitWebView* view_;
  int fd_ = -1;
};

}  // namespace zumbak::panel_program
