#pragma once
// The request handler of the private "zumbak" scheme: the panel's three
// files, byte for byte as stored, the live state document ("/state") and the
// factory presets' names ("/presets"). Every request is answered with status
// 200 and one Content-Type; nothing is read from disk. Only the path counts
// (compared byte for byte, no decoding); a query or fragment still on it is
// ignored, and every path that is not one of the fixed ones, "/" and ""
// included, gets the HTML document.
//
// Threads: called on the host's main thread by the web view; it loads
// atomics that the audio thread and the host write, and the loaded preset's
// name, which only the main thread writes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "editor/web_view.h"
#include "lib/params/parameter_set.h"

namespace zumbak {

class PanelRequestHandler {
 public:
  PanelRequestHandler(std::shared_ptr<const ParameterSet> params,
                      std::shared_ptr<const std::atomic<int32_t>> playing_step);

  SchemeResponse operator()(std::string_view path) const;

 private:
  std::shared_ptr<const ParameterSet> params_;
  std::shared_ptr<const std::atomic<int32_t>> playing_step_;
};

}  // namespace zumbak
