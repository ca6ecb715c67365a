#pragma once
// The renderer's command line:
//   zumbak-render [--state FILE | --preset NAME] [--bars N | --seconds S]
//                 [--rate HZ] [--block N] [--format s16|s24|f32] [--midi FILE]
//                 [OUT]
//   zumbak-render --list-presets
// OUT (and the --midi FILE) is a file name, a FIFO, a character device or
// "-" (standard output); it may be left out when --midi is given. Options
// take their value as the next argument or after '='. Each option may be
// given once; "--" ends the options.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "render/wav_format.h"

namespace zumbak::render {

struct Options {
  std::optional<std::string> state_path;
  std::optional<std::string> preset;     // a factory preset's key or name
  std::optional<std::string> midi_path;  // write the pattern as a MIDI file
  bool list_presets = false;
  std::optional<std::int64_t> bars;
  std::optional<double> seconds;
  std::uint32_t sample_rate = 48000;
  std::uint32_t block = 512;
  SampleFormat format = SampleFormat::s16;
  std::string output;
  bool help = false;
};

inline constexpr std::int64_t kDefaultBars = 4;
inline constexpr std::uint32_t kMinRate = 8000;
inline constexpr std::uint32_t kMaxRate = 384000;
inline constexpr std::uint32_t kMaxBlock = 65536;

// A command line that cannot be obeyed; what() is the one-line reason.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name. Throws UsageError.
Options parse_options(std::span<const std::string_view> args);

std::string_view usage_text();

}  // namespace zumbak::render
