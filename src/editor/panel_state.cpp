#include "editor/panel_state.h"

#include "editor/number_text.h"
#include "presets/preset_state.h"

namespace zumbak {

namespace {

// A JSON string of plain text: quotes, backslashes and control characters
// escaped.
void append_json_text(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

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
    if (m == PatternMemory::kRows) {
      out += "], [";
    } else if (m > 0) {
      out += ", ";
    }
    out += std::to_string(pattern.mask(m));
  }
  out += "]]";
  // Only a name of the table: a project's field is shown when it names one.
  out += R"(,"preset":)";
  if (const FactoryPreset* preset = loaded_factory_preset(params)) {
    const std::span<const FactoryPreset> all = factory_presets();
    out += R"({"index":)";
    out += std::to_string(preset - all.data());
    out += R"(,"name":)";
    append_json_text(out, preset->name);
    out += R"(,"edited":)";
    out += edited_since_preset(params) ? "true" : "false";
    out += '}';
  } else {
    out += "null";
  }
  out += '}';
  return out;
}

std::string panel_preset_list() {
  std::string out = "[";
  for (const FactoryPreset& preset : factory_presets()) {
    if (out.size() > 1) out += ',';
    append_json_text(out, preset.name);
  }
  out += ']';
  return out;
}

}  // namespace zumbak
