/*
 * Appends the JSON piece by piece to one string without a JSON library, so the commas and brackets
 * written here alone keep it well formed.
 */
#include "editor/panel_state.h"

#include "editor/number_text.h"

namespace zumbak {

std::string panel_state_document(const ParameterSet& params,
                                 const std::atomic<int32_t>& playing_step) {
  std::string out;
  out.reserve(1024);
  out += R"({"p":{)";
  for (std::size_t i = 0; i < kParamCount; ++i) {
    if (i > 0) out += ',';
    out += '"';
    out += kParams[i].id;  // lower-case letters and underscores: nothing to escape
    out += "\":";
    append_plain_number(out, static_cast<float>(params.normalised(i)));
  }
  out += R"(},"step":)";
  out += std::to_string(playing_step.load(std::memory_order_relaxed));
  out += R"(,"bits":[[)";
  const PatternMemory& pattern = params.pattern();
  for (std::size_t m = 0; m < PatternMemory::kMasks; ++m) {
    // Tested before the plain comma case, because the mask at kRows must close the first inner
    // array and open the second.
    if (m == PatternMemory::kRows) {
      out += "], [";
    } else if (m > 0) {
      out += ", ";
    }
    out += std::to_string(pattern.mask(m));
  }
  out += "]]}";
  return out;
}

}  // namespace zumbak
