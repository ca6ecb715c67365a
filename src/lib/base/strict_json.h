#pragma once
// Strict event-by-event JSON reading for the saved state and its fields.
// A reader derives from RejectingSax and accepts only the events it
// overrides; run_strict_sax reads one whole JSON text (white space around
// it allowed, nothing after it) and never throws. A NUL byte anywhere fails
// the text: the library would take it for the end of the input and ignore
// whatever follows.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace zumbak {

class RejectingSax : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t) override { return false; }
  bool number_unsigned(number_unsigned_t) override { return false; }
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool string(string_t&) override { return false; }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return false; }
  bool key(string_t&) override { return false; }
  bool end_object() override { return false; }
  bool start_array(std::size_t) override { return false; }
  bool end_array() override { return false; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }
};

// True when the whole text read and the handler accepted every event.
template <typename Handler>
bool run_strict_sax(std::string_view text, Handler& handler) {
  // The library skips a leading byte order mark; our texts never have one.
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return false;
  if (text.find('\0') != std::string_view::npos) return false;
  try {
    return nlohmann::json::sax_parse(text.begin(), text.end(), &handler,
                                     nlohmann::json::input_format_t::json, true);
  } catch (...) {
    return false;
  }
}

}  // namespace zumbak
