/*
 * Checks how parse_options turns a command line into Options, and that a bad line throws
 * UsageError with a message naming the problem. Good lines are compared field by field; bad ones
 * sit in a table that pairs the arguments with a piece of the expected message. No renderer runs
 * and no file is opened by the tests themselves.
 */
#include "render/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zumbak::testing {
namespace {

using namespace render;

// Lets a test write its arguments as a braced list. They start at the first real argument, with no
// program name before them.
Options parse(std::vector<std::string_view> args) {
  return parse_options(args);
}

// The state path and both lengths must stay unset rather than take a default value, so code using
// the options can tell that they were not given.
TEST(RenderOptions, DefaultsNeedOnlyTheOutput) {
  const Options o = parse({"out.wav"});
  EXPECT_EQ(o.output, "out.wav");
  EXPECT_FALSE(o.state_path);
  EXPECT_FALSE(o.bars);
  EXPECT_FALSE(o.seconds);
  EXPECT_EQ(o.sample_rate, 48000u);
  EXPECT_EQ(o.block, 512u);
  EXPECT_EQ(o.format, SampleFormat::s16);
}

// The value may be the next argument or follow an equals sign, and the output may come before or
// after the options; both lines must give the same result.
TEST(RenderOptions, EveryOptionInBothSpellings) {
  const Options a = parse({"--state", "s.json", "--bars", "8", "--rate", "96000", "--block", "32",
                           "--format", "f32", "x.wav"});
  const Options b =
      parse({"x.wav", "--state=s.json", "--bars=8", "--rate=96000", "--block=32", "--format=f32"});
  for (const Options& o : {a, b}) {
    EXPECT_EQ(o.state_path, "s.json");
    EXPECT_EQ(o.bars, 8);
    EXPECT_EQ(o.sample_rate, 96000u);
    EXPECT_EQ(o.block, 32u);
    EXPECT_EQ(o.format, SampleFormat::f32);
    EXPECT_EQ(o.output, "x.wav");
  }
  // Seconds get a line of their own because --bars and --seconds exclude each other.
  EXPECT_DOUBLE_EQ(*parse({"--seconds", "2.5", "x.wav"}).seconds, 2.5);
  EXPECT_EQ(parse({"--format", "s24", "x.wav"}).format, SampleFormat::s24);
  // After a bare "--" an argument that starts with dashes is the output name, not an unknown
  // option.
  EXPECT_EQ(parse({"--", "--odd-name.wav"}).output, "--odd-name.wav");
  EXPECT_TRUE(parse({"--help"}).help);
}

// The limits themselves are valid. The table below holds the other side of several: 7999 and
// 384001 for the rate, 0 for the block and the bars.
TEST(RenderOptions, RangeEndsAreAccepted) {
  EXPECT_EQ(parse({"--rate", "8000", "x.wav"}).sample_rate, 8000u);
  EXPECT_EQ(parse({"--rate", "384000", "x.wav"}).sample_rate, 384000u);
  EXPECT_EQ(parse({"--block", "1", "x.wav"}).block, 1u);
  EXPECT_EQ(parse({"--block", "65536", "x.wav"}).block, 65536u);
  EXPECT_EQ(parse({"--bars", "1", "x.wav"}).bars, 1);
}

// message_part need only occur somewhere in the message, so most cases for an option give just its
// opening words and one spells out the full text.
struct BadLine {
  std::vector<std::string_view> args;
  std::string message_part;
};

TEST(RenderOptions, BadCommandLinesSayWhatIsWrong) {
  // Numbers must be read to their end: "12abc" and "44.1" are refused, not cut to 12 and 44. "nan"
  // and "inf" read as floating-point values but are no length, and an empty value counts as a bad
  // one.
  const BadLine cases[] = {
      {{}, "no output file"},
      {{"--bars", "4"}, "no output file"},
      {{"--loud", "x.wav"}, "unknown option '--loud'"},
      {{"--loud=1", "x.wav"}, "unknown option '--loud'"},
      {{"-q", "x.wav"}, "unknown option '-q'"},
      {{"x.wav", "y.wav"}, "only one output file"},
      {{"x.wav", "--rate"}, "--rate needs a value"},
      {{"--rate", "44.1", "x.wav"},
       "--rate needs a sample rate in Hz from 8000 to 384000, not '44.1'"},
      {{"--rate", "7999", "x.wav"}, "--rate needs"},
      {{"--rate", "384001", "x.wav"}, "--rate needs"},
      {{"--rate", "", "x.wav"}, "--rate needs"},
      {{"--block", "0", "x.wav"}, "--block needs a block size in samples from 1 to 65536, not '0'"},
      {{"--block", "12abc", "x.wav"}, "--block needs"},
      {{"--bars", "0", "x.wav"}, "--bars needs"},
      {{"--bars", "-2", "x.wav"}, "--bars needs"},
      {{"--bars", "1e3", "x.wav"}, "--bars needs"},
      {{"--seconds", "0", "x.wav"}, "--seconds needs a positive number of seconds, not '0'"},
      {{"--seconds", "-1", "x.wav"}, "--seconds needs"},
      {{"--seconds", "nan", "x.wav"}, "--seconds needs"},
      {{"--seconds", "inf", "x.wav"}, "--seconds needs"},
      {{"--format", "s32", "x.wav"}, "--format needs s16, s24 or f32, not 's32'"},
      {{"--bars", "2", "--seconds", "1", "x.wav"}, "either --bars or --seconds"},
      {{"--rate", "44100", "--rate=48000", "x.wav"}, "--rate is given more than once"},
      {{"--state", "", "x.wav"}, "--state needs a file name"},
  };
  for (const BadLine& c : cases) {
    // Stays empty if parse accepts the line. No message_part is empty, so the search below then
    // fails and the case is reported. An exception of another type is not caught and fails the
    // test.
    std::string message;
    try {
      parse(c.args);
    } catch (const UsageError& e) {
      message = e.what();
    }
    EXPECT_NE(message.find(c.message_part), std::string::npos)
        << "message '" << message << "' lacks '" << c.message_part << "'";
  }
}

}  // namespace
}  // namespace zumbak::testing
