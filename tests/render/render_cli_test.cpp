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

#include "lib/demo_pattern.h"
#include "lib/parameter_set.h"
#include "lib/state_document.h"
#include "folder_fixture.h"
#include "wav_reader.h"

namespace zumbak::render {
namespace {

namespace fs = std::filesystem;
using testing::read_wav;
using testing::WavFile;

struct Outcome {
  int status = -1;
  std::string err;
  std::string out;
};

class RenderCli : public testing::FolderFixture {
 protected:
  Outcome run(const std::string& args) const {
    const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    const std::string command =
        "'" ZUMBAK_RENDER_BIN "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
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
  std::string state_with_pattern(const std::string& name, const std::array<std::uint16_t, 12>& rows) const {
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
  const Outcome same = run("--bars 2 --format f32 --state '" + state_with_pattern("demo.json", masks) + "' '" +
                       path("same.wav") + "'");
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
    const Outcome r = run("--bars 1 --format f32 --state '" + state_with_pattern("without.json", without) + "' '" +
                      wav + "'");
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
  std::string args;      // OUT stands for the output path, DIR for the folder
  std::string message;   // part of the one line on stderr
};

TEST_F(RenderCli, FailuresExitWithTwoOneLineAndNoOutput) {
  write("garbage.json", "{\"params\": [1, 2");
  write("empty.json", "");
  write("nofields.json", "{\"version\":\"0.1.0\",\"params\":{}}");
  fs::create_directory(dir_ / "taken.wav");
  const Failure cases[] = {
      {"--state DIR/missing.json OUT", "cannot read state file 'DIR/missing.json': No such file or directory"},
      {"--state DIR OUT", "cannot read state file 'DIR'"},
      {"--state DIR/garbage.json OUT", "state file 'DIR/garbage.json' is not a saved-state document"},
      {"--state DIR/empty.json OUT", "is not a saved-state document"},
      {"--state DIR/nofields.json OUT", "is not a saved-state document"},
      {"--volume 3 OUT", "unknown option '--volume'"},
      {"--rate fast OUT", "--rate needs a sample rate in Hz from 8000 to 384000, not 'fast'"},
      {"--bars 0 OUT", "--bars needs"},
      {"--format mp3 OUT", "--format needs s16, s24 or f32, not 'mp3'"},
      {"--bars 2 --seconds 3 OUT", "either --bars or --seconds"},
      {"--seconds 0.000001 OUT", "shorter than one sample"},
      {"--seconds 100000 OUT", "too long for a WAV file"},
      {"", "no output file given"},
      {"DIR/no/such/folder/x.wav", "cannot create 'DIR/no/such/folder/x.wav': No such file or directory"},
      {"DIR/taken.wav", "cannot write 'DIR/taken.wav': Is a directory"},
  };
  for (Failure c : cases) {
    auto expand = [&](std::string s) {
      for (std::size_t at; (at = s.find("OUT")) != std::string::npos;) s.replace(at, 3, path("out.wav"));
      for (std::size_t at; (at = s.find("DIR")) != std::string::npos;) s.replace(at, 3, dir_.string());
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
    for (const std::string& name : files()) {
      EXPECT_EQ(name.find(".out.wav"), std::string::npos) << args << " left " << name;
      EXPECT_EQ(name.find(".taken.wav"), std::string::npos) << args << " left " << name;
    }
  }
}

TEST_F(RenderCli, AnInterruptedRenderLeavesNoFile) {
  // A render of an hour, one sample per block, stopped half a second in.
  const std::string command = "'" ZUMBAK_RENDER_BIN "' --seconds 3600 --block 1 '" + path("out.wav") +
                              "' & sleep 0.5; kill -TERM $!; wait $!";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 128 + SIGTERM);
  EXPECT_TRUE(files().empty()) << files().front();
}

TEST_F(RenderCli, HelpGoesToStandardOutput) {
  const Outcome r = run("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: zumbak-render"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace zumbak::render
