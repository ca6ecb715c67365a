// The renderer's factory presets and MIDI output, run as a user runs them:
// the list, a preset rendered as its document renders, the MIDI file with
// or without a WAV file, and the refusals (status 2, one line, no file),
// among them outputs that are the state file or each other.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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
  // Runs the renderer with `args`; `before` is shell text put in front of
  // the command (a time limit). DIR stands for the test's folder.
  Outcome run(std::string args, const std::string& before = "") const {
    for (std::size_t at; (at = args.find("DIR")) != std::string::npos;)
      args.replace(at, 3, dir_.string());
    const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
    const std::string command = before + "'" ZUMBAK_RENDER_BIN "' " + args + " >'" + out.string() +
                                "' 2>'" + err.string() + "'";
    const int raw = std::system(command.c_str());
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
    EXPECT_TRUE(files().empty()) << c.args;
  }

  // --list-presets does nothing else, so whatever else is asked is refused.
  for (const char* args :
       {"--list-presets --preset no-such-preset", "--list-presets DIR/out.wav",
        "--list-presets --bars 2", "--preset init --list-presets --midi DIR/out.mid"}) {
    const Outcome listed = run(args);
    EXPECT_EQ(listed.status, 2) << args;
    EXPECT_NE(listed.err.find("--list-presets takes no other arguments"), std::string::npos)
        << args << ": " << listed.err;
    EXPECT_EQ(std::count(listed.err.begin(), listed.err.end(), '\n'), 1) << listed.err;
    EXPECT_TRUE(listed.out.empty()) << args;
    EXPECT_TRUE(files().empty()) << args;
  }

  // A WAV output that cannot be written leaves no MIDI file either.
  fs::create_directory(dir_ / "taken.wav");
  const Outcome r = run("--preset init --midi DIR/out.mid DIR/taken.wav");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(files(), std::vector<std::string>{"taken.wav"});
}

// Every file in the folder with its bytes (a link with where it leads).
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> all;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string& what = all[e.path().filename().string()];
    if (fs::is_symlink(e.symlink_status())) {
      what = "-> " + fs::read_symlink(e.path()).string();
    } else if (fs::is_directory(e.symlink_status())) {
      what = "a folder";
    } else {
      std::ifstream in(e.path(), std::ios::binary);
      what.assign(std::istreambuf_iterator<char>(in), {});
    }
  }
  return all;
}

TEST_F(PresetCli, AnOutputThatIsTheStateOrTheOtherOutputIsRefusedWithNothingTouched) {
  const FactoryPreset& preset = *find_factory_preset("thin-line");
  std::ofstream(dir_ / "state.json", std::ios::binary) << preset.document;
  std::ofstream(dir_ / "old.wav", std::ios::binary) << "an old render";
  fs::create_symlink("state.json", dir_ / "to-state");
  fs::create_symlink(dir_ / "old.wav", dir_ / "to-old.wav");
  fs::create_symlink("new.wav", dir_ / "to-new.wav");  // a link to a name not made yet
  fs::create_hard_link(dir_ / "old.wav", dir_ / "also-old.wav");
  fs::create_directory(dir_ / "sub");
  const std::map<std::string, std::string> before = contents(dir_);

  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"--state DIR/state.json --midi DIR/state.json", "it is the state file being played"},
      {"--state DIR/state.json --midi DIR/to-state DIR/out.wav", "it is the state file"},
      {"--state DIR/to-state --midi DIR/out.mid DIR/state.json", "it is the state file"},
      {"--state DIR/state.json --midi DIR/out.mid DIR/sub/../to-state", "it is the state file"},
      {"--midi DIR/old.wav DIR/old.wav", "it is the same file as the WAV output"},
      {"--midi DIR/to-old.wav DIR/old.wav", "it is the same file as the WAV output"},
      {"--midi DIR/also-old.wav DIR/old.wav", "it is the same file as the WAV output"},
      {"--midi DIR/new.wav DIR/new.wav", "it is the same file as the WAV output"},
      {"--midi DIR/to-new.wav DIR/sub/../new.wav", "it is the same file as the WAV output"},
      {"--midi /dev/stdout -", "it is the same file as the WAV output '-'"},
      {"--midi - -", "cannot both go to standard output"},
  };
  for (const auto& c : cases) {
    const Outcome r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args;
    EXPECT_EQ(contents(dir_), before) << c.args;
  }

  // Two names of different files are fine, also beside a link to the state.
  ASSERT_EQ(run("--state DIR/to-state --midi DIR/sub/out.mid DIR/sub/out.wav").status, 0);
  EXPECT_EQ(slurp(dir_ / "state.json"), std::string(preset.document));
}

TEST_F(PresetCli, AStateFromAFifoIsReadOnceForBothOutputs) {
  const FactoryPreset& preset = *find_factory_preset("thin-line");
  std::ofstream(dir_ / "state.json", std::ios::binary) << preset.document;
  ASSERT_EQ(run("--state DIR/state.json --bars 1 --midi DIR/file.mid DIR/file.wav").status, 0);
  ASSERT_EQ(::mkfifo((dir_ / "state.fifo").c_str(), 0600), 0);
  // The FIFO gives the document once; a second read would wait for ever.
  const Outcome r =
      run("--state DIR/state.fifo --bars 1 --midi DIR/fifo.mid DIR/fifo.wav & "
          "cat DIR/state.json >DIR/state.fifo; wait $!");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(slurp(dir_ / "fifo.mid"), slurp(dir_ / "file.mid"));
  EXPECT_EQ(slurp(dir_ / "fifo.wav"), slurp(dir_ / "file.wav"));
}

TEST_F(PresetCli, ASignalDuringAMidiAndWavRenderLeavesNeitherFile) {
  for (const int signal : {SIGINT, SIGTERM}) {
    // Started as a terminal starts it, with the signal's default action (a
    // shell's background job would have SIGINT ignored). The MIDI file is
    // made first and waits while the WAV renders.
    const std::string err = (dir_ / "stderr.txt").string();
    const std::string mid = path("out.mid"), wav = path("out.wav");
    const char* argv[] = {ZUMBAK_RENDER_BIN, "--bars",    "1000",      "--block", "1",
                          "--midi",          mid.c_str(), wav.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, const_cast<char**>(argv), environ),
              0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Until the MIDI file waits beside the WAV file being rendered.
    for (int tries = 0; tries < 500 && files().size() < 3; ++tries) ::usleep(10000);
    EXPECT_EQ(files().size(), 3u) << "stderr and two temporary files";
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(slurp(err),
              "zumbak-render: stopped by SIG" + std::string(sigabbrev_np(signal)) + "\n");
    fs::remove(err);
    EXPECT_TRUE(files().empty()) << signal << " left " << files().front();
  }
}

TEST_F(PresetCli, AMidiFileOfAMillionBarsIsWrittenAsItIsMade) {
  // 160 MB of MIDI into /dev/null: the render holds a few pieces of it, not
  // the whole file (which took 1.8 GB held at once).
  const Outcome r = run("--bars 1000000 --midi /dev/null");
  ASSERT_EQ(r.status, 0) << r.err;
  struct rusage used {};
  ASSERT_EQ(::getrusage(RUSAGE_CHILDREN, &used), 0);
  EXPECT_LT(used.ru_maxrss, 256 * 1024) << "kB at most, of the largest process run";
}

}  // namespace
}  // namespace zumbak::testing
