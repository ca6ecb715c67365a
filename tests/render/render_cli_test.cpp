// Runs the built zumbak-render as a user would and checks what it leaves:
// the demo render in time and in range, and for every failure exit status 2,
// one line on stderr and no output file.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "folder_fixture.h"
#include "lib/params/demo_pattern.h"
#include "lib/params/parameter_set.h"
#include "lib/state/state_document.h"
#include "wav_reader.h"

namespace zumbak::testing {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string err;
  std::string out;
};

class RenderCli : public FolderFixture {
 protected:
  // Runs the renderer with `args`; `before` is shell text put in front of
  // the command (a limit, a timeout).
  Outcome run(const std::string& args, const std::string& before = "") const {
    const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    const std::string command = before + "'" ZUMBAK_RENDER_BIN "' " + args + " >'" + out.string() +
                                "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    fs::remove(out);
    fs::remove(err);
    return r;
  }

  std::string write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return path(name);
  }

  // A saved state of default settings playing the given pattern A.
  std::string state_with_pattern(const std::string& name,
                                 const std::array<std::uint16_t, 12>& rows) const {
    ParameterSet params;
    PatternMemory::Masks masks{};
    std::copy(rows.begin(), rows.end(), masks.begin());
    params.pattern().store(masks);
    return write(name, write_state(params));
  }
};

std::vector<float> left_channel(const WavFile& wav) {
  std::vector<float> left;
  for (std::size_t i = 0; i < wav.samples.size(); i += 2) left.push_back(wav.samples[i]);
  return left;
}

// Index of the first sample where two renders differ, or their common length.
std::size_t first_difference(const std::vector<float>& a, const std::vector<float>& b) {
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

TEST_F(RenderCli, TheDemoIsFourBarsOfCleanStereoAtTheDefaultTempo) {
  const Outcome r = run("--format f32 '" + path("demo.wav") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto wav = read_wav(path("demo.wav"));
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->format_tag, 3);
  EXPECT_EQ(wav->channels, 2);
  EXPECT_EQ(wav->sample_rate, 48000u);
  EXPECT_EQ(wav->fact_frames, 4u * 96000u);
  ASSERT_EQ(wav->frames(), 4u * 96000u);  // 120 BPM: a bar of 16 steps is 2 s

  float peak = 0.0f;
  for (std::size_t i = 0; i < wav->samples.size(); i += 2) {
    const float l = wav->samples[i];
    ASSERT_TRUE(std::isfinite(l)) << "sample " << i / 2;
    ASSERT_LE(std::fabs(l), 1.0f) << "sample " << i / 2;
    ASSERT_TRUE(l == 0.0f || std::fpclassify(l) == FP_NORMAL) << "denormal at sample " << i / 2;
    ASSERT_EQ(l, wav->samples[i + 1]) << "channels differ at sample " << i / 2;
    peak = std::max(peak, std::fabs(l));
  }
  EXPECT_GT(peak, 0.1f);
  EXPECT_NE(wav->samples[0], 0.0f) << "step 1 sounds from the very first sample";
  EXPECT_EQ(files().size(), 1u) << "nothing but the output is left in the folder";
}

TEST_F(RenderCli, EveryLitStepOfTheDemoStartsAtItsStepTime) {
  ASSERT_EQ(run("--bars 2 --format f32 '" + path("demo.wav") + "'").status, 0);
  const auto demo = left_channel(*read_wav(path("demo.wav")));
  ASSERT_EQ(demo.size(), 2u * 96000u);

  // The same demo through a saved state renders the same samples.
  const auto masks = demo_pattern_masks();
  const Outcome same = run("--bars 2 --format f32 --state '" +
                           state_with_pattern("demo.json", masks) + "' '" + path("same.wav") + "'");
  ASSERT_EQ(same.status, 0) << same.err;
  EXPECT_TRUE(left_channel(*read_wav(path("same.wav"))) == demo);

  // Taking the hits of one step out changes nothing before that step's
  // time, 6000 samples per step at 120 BPM and 48 kHz, and changes the
  // output within a millisecond of it (a hit may start from 0, and its
  // first tiny samples may vanish in the sum with louder voices).
  int lit_steps = 0;
  for (int step = 0; step < 16; ++step) {
    auto without = masks;
    bool lit = false;
    for (std::size_t row = 1; row < without.size(); ++row) {
      lit = lit || (without[row] >> step & 1u);
      without[row] = static_cast<std::uint16_t>(without[row] & ~(1u << step));
    }
    if (!lit) continue;
    ++lit_steps;
    const std::string wav = path("without.wav");
    const Outcome r = run("--bars 1 --format f32 --state '" +
                          state_with_pattern("without.json", without) + "' '" + wav + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::size_t first = first_difference(left_channel(*read_wav(wav)), demo);
    EXPECT_GE(first, static_cast<std::size_t>(step) * 6000) << "step " << step + 1;
    EXPECT_LE(first, static_cast<std::size_t>(step) * 6000 + 48) << "step " << step + 1;
  }
  EXPECT_EQ(lit_steps, 9);
}

TEST_F(RenderCli, LengthRateAndFormatFollowTheOptions) {
  struct Case {
    std::string args;
    std::uint16_t tag, bits;
    std::uint32_t rate;
    std::size_t frames;
  };
  const Case cases[] = {
      {"", 1, 16, 48000, 4 * 96000},
      {"--format s24 --rate 44100 --bars 1", 1, 24, 44100, 88200},
      {"--format f32 --seconds 0.25 --rate 96000 --block 1", 3, 32, 96000, 24000},
      {"--seconds 1.00001 --block 4096", 1, 16, 48000, 48000},
      {"--rate 22050 --bars 3 --block 100", 1, 16, 22050, 3 * 44100},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args + " '" + path("x.wav") + "'");
    ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
    const auto wav = read_wav(path("x.wav"));
    ASSERT_TRUE(wav) << c.args;
    EXPECT_EQ(wav->format_tag, c.tag) << c.args;
    EXPECT_EQ(wav->bits, c.bits) << c.args;
    EXPECT_EQ(wav->sample_rate, c.rate) << c.args;
    EXPECT_EQ(wav->frames(), c.frames) << c.args;
  }
}

TEST_F(RenderCli, ASavedStateSetsTheTempoAndTheBarLength) {
  ParameterSet params;
  params.set_plain(param_index("tempo"), 1.0);  // 300 BPM: a bar is 0.8 s
  const std::string state = write("fast.json", write_state(params));
  const Outcome r = run("--bars 2 --state '" + state + "' '" + path("x.wav") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_wav(path("x.wav"))->frames(), 2u * 38400u);
}

TEST_F(RenderCli, RenderingTwiceGivesTheSameBytes) {
  for (const char* block : {"1", "512", "4096"}) {
    const std::string args = std::string("--format f32 --bars 1 --block ") + block + " ";
    ASSERT_EQ(run(args + "'" + path("a.wav") + "'").status, 0);
    ASSERT_EQ(run(args + "'" + path("b.wav") + "'").status, 0);
    EXPECT_TRUE(slurp(path("a.wav")) == slurp(path("b.wav"))) << "block " << block;
  }
}

struct Failure {
  std::string args;     // OUT stands for the output path, DIR for the folder
  std::string message;  // part of the one line on stderr
};

TEST_F(RenderCli, FailuresExitWithTwoOneLineAndNoOutput) {
  write("garbage.json", "{\"params\": [1, 2");
  write("empty.json", "");
  write("nofields.json", "{\"version\":\"0.1.0\",\"params\":{}}");
  const std::string state = slurp(state_with_pattern("state.json", {0, 0x1111}));
  write("nul.json", state + std::string(1, '\0') + "garbage");
  fs::create_directory(dir_ / "taken.wav");
  const std::string too_long = std::string(252, 'n') + ".wav";  // 256 bytes
  const Failure cases[] = {
      {"--state DIR/missing.json OUT",
       "cannot read state file 'DIR/missing.json': No such file or directory"},
      {"--state DIR OUT", "cannot read state file 'DIR'"},
      {"--state DIR/garbage.json OUT",
       "state file 'DIR/garbage.json' is not a saved-state document"},
      {"--state DIR/empty.json OUT", "is not a saved-state document"},
      {"--state DIR/nofields.json OUT", "is not a saved-state document"},
      {"--state DIR/nul.json OUT", "is not a saved-state document"},
      {"--volume 3 OUT", "unknown option '--volume'"},
      {"--rate fast OUT", "--rate needs a sample rate in Hz from 8000 to 384000, not 'fast'"},
      {"--bars 0 OUT", "--bars needs"},
      {"--format mp3 OUT", "--format needs s16, s24 or f32, not 'mp3'"},
      {"--bars 2 --seconds 3 OUT", "either --bars or --seconds"},
      {"--seconds 0.000001 OUT", "shorter than one sample"},
      {"--seconds 100000 OUT", "too long for a WAV file"},
      {"", "no output file given"},
      {"DIR/no/such/folder/x.wav",
       "cannot create 'DIR/no/such/folder/x.wav': No such file or directory"},
      {"DIR/taken.wav", "cannot write 'DIR/taken.wav': Is a directory"},
      {"DIR/" + too_long, "cannot create 'DIR/" + too_long + "': File name too long"},
      // The render would replace the project it plays.
      {"--state DIR/state.json DIR/state.json",
       "cannot write 'DIR/state.json': it is the state file"},
      {"--state DIR/state.json DIR/./state.json", "it is the state file being played"},
  };
  for (Failure c : cases) {
    auto expand = [&](std::string s) {
      for (std::size_t at; (at = s.find("OUT")) != std::string::npos;)
        s.replace(at, 3, path("out.wav"));
      for (std::size_t at; (at = s.find("DIR")) != std::string::npos;)
        s.replace(at, 3, dir_.string());
      return s;
    };
    const std::string args = expand(c.args);
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(r.err.rfind("zumbak-render: ", 0), 0u) << args << ": " << r.err;
    EXPECT_NE(r.err.find(expand(c.message)), std::string::npos) << args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    EXPECT_FALSE(fs::exists(path("out.wav"))) << args;
    EXPECT_EQ(slurp(path("state.json")), state) << args;
    for (const std::string& name : files()) {
      EXPECT_EQ(name.find(".out.wav"), std::string::npos) << args << " left " << name;
      EXPECT_EQ(name.find(".taken.wav"), std::string::npos) << args << " left " << name;
    }
  }
}

// The outputs refused before rendering: an hour of one-sample blocks would
// take minutes, so a refusal that waited for the render shows as a timeout.
TEST_F(RenderCli, UnusableOutputsAreRefusedBeforeRendering) {
  fs::create_directory(dir_ / "taken.wav");
  const std::string state = state_with_pattern("state.json", {0, 0x1111});
  for (const std::string& args :
       {"'" + path("taken.wav") + "'", "--state '" + state + "' '" + state + "'"}) {
    const Outcome r = run("--seconds 3600 --block 1 " + args, "timeout 20 ");
    EXPECT_EQ(r.status, 2) << args << ": " << r.err;
  }
}

struct Ending {
  int signal;
  const char* name;
};

// A render of an hour, one sample per block, ended by a signal half a second
// in: the signal ends the process as it says, with one line and no file.
TEST_F(RenderCli, ASignalEndsTheRenderWithOneLineAndNoFile) {
  const Ending cases[] = {{SIGTERM, "SIGTERM"},
                          {SIGHUP, "SIGHUP"},
                          {SIGPIPE, "SIGPIPE"},
                          {SIGUSR1, "SIGUSR1"},
                          {SIGALRM, "SIGALRM"}};
  for (const Ending& c : cases) {
    const std::string err = (dir_ / "stderr.txt").string();
    const std::string command = "'" ZUMBAK_RENDER_BIN "' --seconds 3600 --block 1 '" +
                                path("out.wav") + "' 2>'" + err + "' & sleep 0.5; kill -" +
                                (c.name + 3) + " $!; wait $!";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << c.name;
    EXPECT_EQ(WEXITSTATUS(raw), 128 + c.signal) << c.name;
    EXPECT_EQ(slurp(err), std::string("zumbak-render: stopped by ") + c.name + "\n");
    fs::remove(err);
    EXPECT_TRUE(files().empty()) << c.name << " left " << files().front();
  }
}

// A signal that the render inherits as ignored stays ignored, as nohup
// expects: the render goes on to the end.
TEST_F(RenderCli, AnIgnoredSignalStaysIgnored) {
  const std::string command = "(trap '' HUP; exec '" ZUMBAK_RENDER_BIN
                              "' --seconds 20 --block 1 '" +
                              path("out.wav") + "') & sleep 0.2; kill -HUP $!; wait $!";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  const auto wav = read_wav(path("out.wav"));
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->samples.size(), 2u * 20 * 48000);
}

// Past a file-size limit the write fails like any other: one line, status
// 2, no file, instead of SIGXFSZ ending the render with its file left.
TEST_F(RenderCli, AFileSizeLimitIsAWriteError) {
  const Outcome r = run("--bars 16 '" + path("out.wav") + "'", "ulimit -f 64; ");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot write '" + path("out.wav") + "': File too large"), std::string::npos)
      << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_TRUE(files().empty()) << files().front();
}

// Every legal name is a legal output, up to 255 bytes, although the
// temporary file beside it carries a longer one.
TEST_F(RenderCli, OutputNamesUpTo255BytesAreWritten) {
  for (const std::size_t length : {248u, 250u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".wav";
    ASSERT_EQ(run("--bars 1 '" + path(name) + "'").status, 0) << length;
    EXPECT_EQ(files(), std::vector<std::string>{name}) << length;
    fs::remove(path(name));
  }
}

TEST_F(RenderCli, AnExistingOutputKeepsItsPermissions) {
  for (const fs::perms mode : {fs::perms(0640), fs::perms(0600), fs::perms(0664)}) {
    std::ofstream(path("out.wav")) << "old";
    fs::permissions(path("out.wav"), mode);
    ASSERT_EQ(run("--bars 1 '" + path("out.wav") + "'").status, 0);
    EXPECT_EQ(fs::status(path("out.wav")).permissions(), mode);
    EXPECT_NE(slurp(path("out.wav")), "old");
  }
}

TEST_F(RenderCli, HelpGoesToStandardOutput) {
  const Outcome r = run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: zumbak-render"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace zumbak::testing
