/*
 * Turns the argument list into an Options value in one pass from left to right, then checks the
 * combinations that no single argument can settle. Values go through small parsers that accept a
 * text only as a whole and throw UsageError with the offending text quoted. Nothing here touches a
 * file: names are only copied, and whether they can be opened is found out later. An empty output
 * name in the result means that only the MIDI file was asked for.
 */
#include "render/options.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace zumbak::render {
namespace {

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

// Reads the whole text as a number or gives nothing. from_chars skips no blanks and takes no
// leading plus sign, so " 4" and "+4" fail; "4x" fails because the parse stops before the end, and
// an overflowing number fails through ec.
template <typename T>
std::optional<T> parse_number(std::string_view text) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Both bounds are inclusive. Callers cast the result to 32 bits, which holds as long as the bounds
// they pass fit.
std::int64_t whole_number(std::string_view option, std::string_view text, std::int64_t lo,
                          std::int64_t hi, std::string_view what) {
  const auto value = parse_number<std::int64_t>(text);
  if (!value || *value < lo || *value > hi) {
    throw UsageError(std::string(option) + " needs " + std::string(what) + " from " +
                     std::to_string(lo) + " to " + std::to_string(hi) + ", not " + quoted(text));
  }
  return *value;
}

double positive_seconds(std::string_view text) {
  const auto value = parse_number<double>(text);
  // from_chars also reads "inf" and "nan" as doubles, hence the finiteness test.
  if (!value || !std::isfinite(*value) || *value <= 0.0) {
    throw UsageError("--seconds needs a positive number of seconds, not " + quoted(text));
  }
  return *value;
}

}  // namespace

Options parse_options(std::span<const std::string_view> args) {
  Options options;
  // Rate, block and format have defaults in Options, so their values cannot show whether they were
  // given; these flags do.
  bool seen_rate = false, seen_block = false, seen_format = false, only_files = false;
  std::optional<std::string> output;
  std::optional<std::string_view> other;  // the first argument --list-presets cannot honour

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // A lone "-" is too short to be an option and counts as an output name, as does an empty
    // argument.
    const bool is_option = !only_files && arg.size() > 1 && arg[0] == '-';
    if (!is_option) {
      if (!other) other = arg;
      if (output) throw UsageError("only one output file may be given, not also " + quoted(arg));
      output = std::string(arg);
      continue;
    }
    if (arg == "--") {
      only_files = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      // Parsing goes on after this, so a bad argument later in the line still throws instead of
      // showing the help.
      options.help = true;
      continue;
    }
    if (arg == "--list-presets") {
      options.list_presets = true;
      continue;
    }

    if (!other) other = arg;
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    // Only the first '=' splits: "--midi=a=b.mid" gives the name "--midi" and the value "a=b.mid".
    if (const auto eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    // The name is checked before a value is taken, so an unknown last option is reported as
    // unknown, not as lacking a value. An option added here needs its own branch below, since the
    // final else takes whatever is left as --format.
    const bool known = name == "--state" || name == "--bars" || name == "--seconds" ||
                       name == "--rate" || name == "--block" || name == "--format" ||
                       name == "--preset" || name == "--midi";
    if (!known) throw UsageError("unknown option " + quoted(name));

    std::string_view value;
    if (inline_value) {
      value = *inline_value;
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like, and skipped by the loop: "--bars -3"
      // reaches the range check with "-3", and "--midi -" names standard output.
      value = args[++i];
    } else {
      throw UsageError(std::string(name) + " needs a value");
    }

    auto once = [&](bool seen) {
      if (seen) throw UsageError(std::string(name) + " is given more than once");
    };
    if (name == "--state") {
      once(options.state_path.has_value());
      if (value.empty()) throw UsageError("--state needs a file name");
      options.state_path = std::string(value);
    } else if (name == "--preset") {
      once(options.preset.has_value());
      if (value.empty())
        throw UsageError("--preset needs a preset name (--list-presets lists them)");
      options.preset = std::string(value);
    } else if (name == "--midi") {
      once(options.midi_path.has_value());
      if (value.empty()) throw UsageError("--midi needs a file name");
      options.midi_path = std::string(value);
    } else if (name == "--bars") {
      once(options.bars.has_value());
      options.bars = whole_number(name, value, 1, 1000000, "a whole number of bars");
    } else if (name == "--seconds") {
      once(options.seconds.has_value());
      options.seconds = positive_seconds(value);
    } else if (name == "--rate") {
      once(seen_rate);
      seen_rate = true;
      options.sample_rate = static_cast<std::uint32_t>(
          whole_number(name, value, kMinRate, kMaxRate, "a sample rate in Hz"));
    } else if (name == "--block") {
      once(seen_block);
      seen_block = true;
      options.block = static_cast<std::uint32_t>(
          whole_number(name, value, 1, kMaxBlock, "a block size in samples"));
    } else {
      once(seen_format);
      seen_format = true;
      const auto format = parse_sample_format(value);
      if (!format) throw UsageError("--format needs s16, s24 or f32, not " + quoted(value));
      options.format = *format;
    }
  }

  // Help comes before the checks on combinations, so it is shown even with no output or with
  // options that exclude each other.
  if (options.help) return options;
  if (options.list_presets) {
    // It lists and does nothing else: whatever else was asked for is refused.
    if (other) throw UsageError("--list-presets takes no other arguments, not " + quoted(*other));
    return options;
  }
  // These checks wait until the loop is over, so the order of the options does not matter.
  if (options.bars && options.seconds)
    throw UsageError("give either --bars or --seconds, not both");
  if (options.state_path && options.preset)
    throw UsageError("give either --state or --preset, not both");
  if (options.midi_path && options.seconds) {
    throw UsageError("--midi writes whole bars: give --bars, not --seconds");
  }
  // An output given as an empty string counts as none. With --midi that is accepted, and
  // options.output stays empty, which makes main skip the WAV render.
  if (!output || output->empty()) {
    if (!options.midi_path) throw UsageError("no output file given");
    return options;  // only the MIDI file
  }
  options.output = *output;
  return options;
}

// main hands data() to fputs, which needs a terminating zero; the view covers a string literal, so
// one is there. The ranges and defaults are plain text and must be changed along with the
// constants and initializers in options.h.
std::string_view usage_text() {
  return "usage: zumbak-render [--state FILE | --preset NAME] [--bars N | --seconds S]\n"
         "                     [--rate HZ] [--block N] [--format s16|s24|f32]\n"
         "                     [--midi FILE] [OUT]\n"
         "       zumbak-render --list-presets\n"
         "\n"
         "Renders the drum machine to a stereo WAV file with its sequencer running.\n"
         "\n"
         "OUT may be a file (written whole beside it, then put in its place; through a\n"
         "symbolic link, in the place of the file the link names), a FIFO or a character\n"
         "device such as /dev/null (written in place as a stream), or - for standard\n"
         "output. A folder, a socket or a block device is refused.\n"
         "\n"
         "  --state FILE   play the saved-state document in FILE (default: the demo\n"
         "                 pattern at the default settings)\n"
         "  --preset NAME  play a factory preset, by its name or key\n"
         "  --list-presets list the factory presets: key, name, style, description\n"
         "  --midi FILE    also write the pattern that plays as a Standard MIDI File\n"
         "                 (the WAV output may then be left out)\n"
         "  --bars N       length in bars of 16 steps at the pattern's tempo (default 4)\n"
         "  --seconds S    length in seconds, instead of --bars\n"
         "  --rate HZ      sample rate, 8000 to 384000 (default 48000)\n"
         "  --block N      samples per processing block, 1 to 65536 (default 512)\n"
         "  --format F     s16 or s24 integer PCM, or f32 float (default s16)\n";
}

}  // namespace zumbak::render
