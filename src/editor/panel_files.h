#pragma once
// The panel's three files, carried inside the plug-in: the bytes of web/ as
// they were when the plug-in was built (generated source, see CMakeLists.txt).

#include <string_view>

namespace zumbak::panel_files {

extern const std::string_view kIndexHtml;  // web/index.html
extern const std::string_view kIndexJs;    // web/assets/index.js
extern const std::string_view kIndexCss;   // web/assets/index.css

}  // namespace zumbak::panel_files
