/*
 * Answers a request by comparing its path with the two live documents first, then with the stored
 * assets, and falls back to the HTML document.
 */
#include "editor/panel_requests.h"

#include <array>
#include <utility>

#include "editor/panel_files.h"
#include "editor/panel_state.h"

namespace zumbak {
namespace {

constexpr std::string_view kStatePath = "/state";
constexpr std::string_view kPresetsPath = "/presets";

struct StoredFile {
  std::string_view path;
  // An address rather than a copy, because `kAssets` could be initialised before the views defined
  // in another source file; they are read only when a request arrives.
  const std::string_view* bytes;
  std::string_view content_type;
};

const std::array<StoredFile, 2> kAssets = {{
    {"/assets/index.js", &panel_files::kIndexJs, "text/javascript"},
    {"/assets/index.css", &panel_files::kIndexCss, "text/css"},
}};

}  // namespace

PanelRequestHandler::PanelRequestHandler(std::shared_ptr<const ParameterSet> params,
                                         std::shared_ptr<const std::atomic<int32_t>> playing_step)
    : params_(std::move(params)), playing_step_(std::move(playing_step)) {}

SchemeResponse PanelRequestHandler::operator()(std::string_view path) const {
  // "/state?x=1" becomes "/state"; with neither character present, `npos` keeps the whole path.
  path = path.substr(0, path.find_first_of("?#"));
  if (path == kStatePath) {
    return {"application/json", panel_state_document(*params_, *playing_step_)};
  }
  if (path == kPresetsPath) return {"application/json", panel_preset_list()};
  for (const StoredFile& file : kAssets) {
    if (path == file.path) return {file.content_type, std::string(*file.bytes)};
  }
  return {"text/html", std::string(panel_files::kIndexHtml)};
}

}  // namespace zumbak
