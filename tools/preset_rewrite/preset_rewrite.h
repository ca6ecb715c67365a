#pragma once
// A factory preset's data file written again around what the state writer
// makes of its document today. The file is a JSON object whose last member,
// "state", stands on a line of its own (presets/README.md and the build's
// embed_presets.cmake read it the same way):
//
//   {
//     "name": "...",
//     "style": "...",
//     "description": "...",
//     "state": {"version":"0.1.0","params":{...},"fields":{...}}
//   }
//
// Everything before the document and after it is kept byte for byte; the
// document is loaded into a new parameter set (so a parameter it lacks takes
// its default) and written out again.

#include <optional>
#include <string>
#include <string_view>

namespace zumbak::preset_rewrite {

// The file's new text, or nullopt with `why` set when the file is not laid
// out as above or its document does not load.
std::optional<std::string> rewrite(std::string_view text, std::string& why);

}  // namespace zumbak::preset_rewrite
