// The renderer's factory presets and MIDI output, run as a user runs them:
// the list, a preset rendered as its document renders, the MIDI file with
// or without a WAV file, and the refusals (status 2, one line, no file).

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "folder_fixture.h"
#include "presets/factory_presets.h"

namespace zumbak::testing {
namespace {

namespace fs = std::filesystem;

// A status of -1 stands for a shell that did not exit normally, so it can match neither of the
// statuses 0 and 2 that the tests expect.
struct Outcome {
  int status = -1;
  std::string out, err;
};

class PresetCli : public FolderFixture {
 protected:
  // Takes args by value because each DIR in them is replaced by the test folder. The search
  // restarts from the beginning after a replacement, so the folder's own path must not contain
  // DIR.
  Outcome run(std::string args) const {
    for (std::size_t at; (at = args.find("DIR")) != std::string::npos;)
      args.replace(at, 3, dir_.string());
    const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    // The arguments reach the shell as they are, which lets a case carry its own quotes, as 'One
    // Drop Sunday' does.
    const std::string command =
        "'" ZUMBAK_RENDER_BIN "' " + args + " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
    // Both captures are read before they are removed, and removed so that files() does not count
    // them among what the renderer left.
    Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    fs::remove(out);
    fs::remove(err);
    return r;
  }
};

TEST_F(PresetCli, ListsEveryPresetOnALineOfItsOwn) {
  const Outcome r = run("--list-presets");
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string line;
  std::size_t i = 0;
  const auto presets = factory_presets();
  for (; std::getline(lines, line); ++i) {
    // Stops before presets[i] is read out of range if the program prints too many lines; the count
    // after the loop catches too few.
    ASSERT_LT(i, presets.size());
    const FactoryPreset& p = presets[i];
    EXPECT_EQ(line, std::string(p.key) + "\t" + std::string(p.name) + "\t" + std::string(p.style) +
                        "\t" + std::string(p.description));
  }
  EXPECT_EQ(i, presets.size());
}

TEST_F(PresetCli, APresetRendersAsItsDocumentDoes) {
  const FactoryPreset& preset = *find_factory_preset("one-drop-sunday");
  // The temporary stream closes at the end of this statement, so the document is complete on disk
  // before the renderer opens it.
  std::ofstream(dir_ / "state.json", std::ios::binary) << preset.document;
  for (const char* args : {"--preset 'One Drop Sunday' --bars 2 DIR/by-name.wav",
                           "--preset one-drop-sunday --bars 2 DIR/by-key.wav",
                           "--state DIR/state.json --bars 2 DIR/by-state.wav"}) {
    const Outcome r = run(args);
    ASSERT_EQ(r.status, 0) << args << ": " << r.err;
  }
  const std::string by_state = slurp(dir_ / "by-state.wav");
  // An integer PCM header alone takes 44 bytes, so a larger file holds samples too; three bare
  // headers would also compare equal below.
  EXPECT_GT(by_state.size(), 44u);
  EXPECT_EQ(slurp(dir_ / "by-name.wav"), by_state);
  EXPECT_EQ(slurp(dir_ / "by-key.wav"), by_state);
}

TEST_F(PresetCli, TheMidiFileAloneOrBesideTheWav) {
  ASSERT_EQ(run("--preset thin-line --midi DIR/alone.mid").status, 0);
  EXPECT_EQ(files(), std::vector<std::string>{"alone.mid"});
  ASSERT_EQ(run("--preset thin-line --bars 4 --midi DIR/beside.mid DIR/beside.wav").status, 0);
  EXPECT_EQ(slurp(dir_ / "beside.mid"), slurp(dir_ / "alone.mid"));  // 4 bars by default
  EXPECT_EQ(slurp(dir_ / "alone.mid").rfind("MThd", 0), 0u);
  EXPECT_TRUE(fs::exists(dir_ / "beside.wav"));
}

TEST_F(PresetCli, RefusalsExitWithTwoOneLineAndNoFile) {
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"--preset no-such-preset DIR/out.wav", "there is no factory preset 'no-such-preset'"},
      {"--preset '' DIR/out.wav", "--preset needs a preset name"},
      {"--preset init --state DIR/x.json DIR/out.wav", "either --state or --preset"},
      {"--preset init --seconds 2 --midi DIR/out.mid", "give --bars, not --seconds"},
      {"--preset init --midi DIR/missing/out.mid", "cannot create"},
      {"--preset no-such-preset --midi DIR/out.mid", "there is no factory preset"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    // No case may leave a file, so the folder is still empty when the next one starts.
    EXPECT_TRUE(files().empty()) << c.args;
  }

  // A WAV output that cannot be written leaves no MIDI file either.
  fs::create_directory(dir_ / "taken.wav");
  const Outcome r = run("--preset init --midi DIR/out.mid DIR/taken.wav");
  EXPECT_EQ(r.status, 2);
  // The one entry left is the directory that the test itself put in the way of the WAV file.
  EXPECT_EQ(files(), std::vector<std::string>{"taken.wav"});
}

}  // namespace
}  // namespace zumbak::testing
