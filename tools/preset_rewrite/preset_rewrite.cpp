/*
 * Cuts out the state document, passes it through load_state and write_state, and sets the result
 * between the same head and tail.
 */
#include "preset_rewrite/preset_rewrite.h"

#include "lib/params/parameter_set.h"
#include "lib/state/state_document.h"

namespace zumbak::preset_rewrite {

namespace {
// A JSON string cannot hold a raw newline, so a description quoting this never matches.
constexpr std::string_view kMarker = "\n  \"state\": ";
}  // namespace

std::optional<std::string> rewrite(std::string_view text, std::string& why) {
  const std::size_t marker = text.find(kMarker);
  if (marker == std::string_view::npos) {
    why = "\"state\" does not start a line of its own with two spaces before it";
    return std::nullopt;
  }
  const std::size_t start = marker + kMarker.size();
  const std::size_t end = text.find('\n', start);
  const std::string_view tail = end == std::string_view::npos ? "" : text.substr(end);
  // Without a newline after the document the tail is empty and refused, so `end` is a real
  // position below.
  if (tail != "\n}\n" && tail != "\n}") {
    why = "\"state\" must be the last member, on one line";
    return std::nullopt;
  }
  ParameterSet params;
  if (!load_state(params, text.substr(start, end - start))) {
    why = "the state document does not load";
    return std::nullopt;
  }
  // `start` lies past the marker, so the head includes it.
  std::string out(text.substr(0, start));
  out += write_state(params);
  out += tail;
  return out;
}

}  // namespace zumbak::preset_rewrite
