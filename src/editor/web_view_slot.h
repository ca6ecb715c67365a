#pragma once
// The one web view of an opening. The `EditorHandle` is its only strong
// owner; the panel message handler, which the view itself owns, holds a weak
// reference, so the view and the slot never keep each other alive.
//
// Threads: created, filled, used and dropped on the host's main thread only.

#include <memory>
#include <utility>

#include "editor/web_view.h"

namespace zumbak {

class WebViewSlot {
 public:
  // Fills the empty slot; a slot that already holds a view keeps it.
  void fill(std::unique_ptr<WebView> view) {
    if (!view_) view_ = std::move(view);
  }
  WebView* view() const { return view_.get(); }

 private:
  std::unique_ptr<WebView> view_;
};

}  // namespace zumbak
