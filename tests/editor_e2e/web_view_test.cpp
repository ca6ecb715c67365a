// The Linux web view on its own, under Xvfb: a page served on the private
// scheme talks back through `ipc`, in a plain X11 window that plays the
// host's, from the panel program in a process of its own. This process maps
// nothing of GTK or WebKit, and whatever becomes of the program, it keeps
// running, hears of it once, and can open the next view.

#include "editor/web_view.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "editor_e2e/processes.h"
#include "editor_e2e/pump_until.h"
#include "editor_e2e/x_parent.h"

namespace zumbak::testing {
namespace {

// Reports what the page sees of the scheme and of `ipc`, then its size and
// whether it is hidden whenever they change. Module scripts are strict, so
// writing to a read-only global throws.
constexpr char kPage[] = R"html(<!doctype html><html><body><script type="module">
const response = await fetch("state?poll=1");
const type = response.headers.get("content-type");
const body = await response.text();
let assigned = "kept"; try { ipc = null; } catch (e) { assigned = "threw"; }
let deleted = "kept"; try { delete window.ipc; } catch (e) { deleted = "threw"; }
ipc.postMessage(["fetched", type, body, assigned, deleted, typeof ipc.postMessage].join("|"));
const report = () => ipc.postMessage(`size ${innerWidth}x${innerHeight}`);
addEventListener("resize", report);
report();
document.addEventListener("visibilitychange", () => ipc.postMessage(`hidden ${document.hidden}`));
</script></body></html>)html";

struct Page {
  std::vector<std::string> paths;
  std::vector<std::string> messages;
  std::vector<std::string> failures;

  WebViewSettings settings(ViewBounds bounds, std::shared_ptr<const void> instance = nullptr) {
    WebViewSettings s;
    s.instance = std::move(instance);
    s.scheme = "zumbak";
    s.scheme_handler = [this](std::string_view path) {
      paths.emplace_back(path);
      if (path == "/state") return SchemeResponse{"application/json", R"({"step":-1})"};
      return SchemeResponse{"text/html", kPage};
    };
    s.message_handler = [this](std::string_view text) { messages.emplace_back(text); };
    s.failure_handler = [this](std::string_view reason) { failures.emplace_back(reason); };
    s.start_address = "zumbak://panel/?plugin";
    s.bounds = bounds;
    return s;
  }

  // For failure messages: everything the page said.
  std::string said() const {
    std::string all;
    for (const std::string& m : messages) all += "\n  " + m;
    for (const std::string& f : failures) all += "\n  failed: " + f;
    return all;
  }

  bool has(const std::string& message) const {
    for (const std::string& m : messages) {
      if (m == message) return true;
    }
    return false;
  }

  // The latest message that starts with `prefix`.
  std::string last(const std::string& prefix) const {
    for (auto m = messages.rbegin(); m != messages.rend(); ++m) {
      if (m->rfind(prefix, 0) == 0) return *m;
    }
    return {};
  }
};

std::unique_ptr<WebView> open(XParent& parent, Page& page, ViewBounds bounds, double scale = 0,
                              std::shared_ptr<const void> instance = nullptr) {
  WebViewResult result = create_child_view({ParentWindow::Kind::X11, parent.window(), scale},
                                           page.settings(bounds, std::move(instance)));
  if (auto* why = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << "no view: " << *why;
    return nullptr;
  }
  return std::move(std::get<std::unique_ptr<WebView>>(result));
}

// The panel program and WebKit's processes still running below this one.
std::vector<ProcessInfo> editor_processes() {
  const std::vector<ProcessInfo> all = descendants();
  std::vector<ProcessInfo> found = named(all, "zumbak-panel");
  for (const ProcessInfo& p : named(all, "WebKit")) found.push_back(p);
  return found;
}

bool no_editor_processes_left() {
  return pump_until([] { reap_adopted(); }, [] { return editor_processes().empty(); },
                    std::chrono::seconds(5));
}

pid_t panel_program_pid() {
  const auto found = named(descendants(), "zumbak-panel");
  return found.size() == 1 ? found[0].pid : 0;
}

// A view of the test page in its own parent window, 480 x 270.
struct Session {
  explicit Session(double scale = 0) : view(open(parent, page, {480, 270}, scale)) {}

  XParent parent{480, 270};
  Page page;
  std::unique_ptr<WebView> view;

  void pump() {
    view->pump();
    parent.drain_events();
  }
  bool wait_for(const std::function<bool()>& done) {
    return pump_until([this] { pump(); }, done);
  }
  bool wait_for_page() {
    return wait_for([this] { return !page.messages.empty(); });
  }
};

// How long the program keeps a closed page and lingers after its last
// one, in this test (the plug-in's defaults are a minute and five seconds).
constexpr int kKeepMs = 1500;
constexpr int kLingerMs = 300;

class LinuxWebView : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    adopt_orphans();
    setenv("ZUMBAK_PANEL_KEEP_MS", std::to_string(kKeepMs).c_str(), 1);
    setenv("ZUMBAK_PANEL_LINGER_MS", std::to_string(kLingerMs).c_str(), 1);
  }
};

TEST_F(LinuxWebView, ServesThePageAndCarriesItsMessagesBothWays) {
  Session s;
  ASSERT_TRUE(s.view);
  ASSERT_TRUE(s.wait_for([&] { return s.page.has("size 480x270"); })) << s.page.said();
  // The start page, then the relative fetch with its query cut off.
  ASSERT_GE(s.page.paths.size(), 2u);
  EXPECT_EQ(s.page.paths[0], "/");
  EXPECT_EQ(s.page.paths[1], "/state");
  EXPECT_EQ(s.page.messages[0], R"(fetched|application/json|{"step":-1}|threw|threw|function)");
  // The page runs in the panel program; the host loaded none of it.
  EXPECT_EQ(mapped_toolkit_libraries(), "");

  s.parent.resize(800, 450);
  s.view->resize({800, 450});
  EXPECT_TRUE(s.wait_for([&] { return s.page.has("size 800x450"); })) << s.page.said();
  s.view->resize({640, 360});
  EXPECT_TRUE(s.wait_for([&] { return s.page.has("size 640x360"); })) << s.page.said();
  EXPECT_TRUE(s.page.failures.empty()) << s.page.said();
}

// The window is the logical size times the scale, and the page still lays
// out at the logical size; the page is hidden while the host says so or
// while its window cannot be seen.
TEST_F(LinuxWebView, FollowsTheHostsScaleAndVisibility) {
  Session s(2.0);
  ASSERT_TRUE(s.view);
  ASSERT_TRUE(s.wait_for([&] { return s.page.has("size 480x270"); })) << s.page.said();
  EXPECT_EQ(s.parent.child_size(), std::make_pair(960u, 540u));
  s.view->set_scale(1.0);
  EXPECT_TRUE(s.wait_for([&] { return s.parent.child_size() == std::make_pair(480u, 270u); }));
  EXPECT_EQ(s.page.last("size"), "size 480x270");

  struct Step {
    const char* what;
    std::function<void()> act;
    const char* seen;
  };
  const Step steps[] = {
      {"host hides", [&] { s.view->set_visible(false); }, "hidden true"},
      {"host shows", [&] { s.view->set_visible(true); }, "hidden false"},
      {"parent unmapped", [&] { s.parent.unmap(); }, "hidden true"},
      {"parent mapped", [&] { s.parent.map(); }, "hidden false"},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_TRUE(s.wait_for([&] { return s.page.last("hidden") == step.seen; }))
        << step.what << s.page.said();
  }
  EXPECT_TRUE(s.page.failures.empty()) << s.page.said();
}

TEST_F(LinuxWebView, SurvivesAHostThatDestroysItsWindowFirst) {
  Session s;
  ASSERT_TRUE(s.view);
  ASSERT_TRUE(s.wait_for_page());
  s.parent.destroy();
  for (int i = 0; i < 50; ++i) s.pump();
  s.view.reset();

  // The process is still here, and the next opening works.
  Session next;
  ASSERT_TRUE(next.view);
  EXPECT_TRUE(next.wait_for_page());
}

TEST_F(LinuxWebView, OpensAndClosesRepeatedlyAndSideBySide) {
  Session first;
  Session second;
  ASSERT_TRUE(first.view && second.view);
  // Each view answers its own page only: one start page, one fetch each.
  ASSERT_TRUE(pump_until(
      [&] {
        first.pump();
        second.pump();
      },
      [&] { return first.page.has("size 480x270") && second.page.has("size 480x270"); }))
      << first.page.said() << "\n---" << second.page.said();
  EXPECT_EQ(first.page.paths, second.page.paths);
  // One program shows both.
  EXPECT_EQ(named(descendants(), "zumbak-panel").size(), 1u) << names(descendants());

  second.view.reset();
  for (int round = 0; round < 4; ++round) {
    Page page;
    second.view = open(second.parent, page, {480, 270});
    ASSERT_TRUE(second.view);
    ASSERT_TRUE(second.wait_for([&] { return !page.messages.empty(); })) << "round " << round;
    second.view.reset();
  }
  first.pump();
  first.view.reset();

  // With no view left, the panel programs and WebKit's processes end too.
  EXPECT_TRUE(no_editor_processes_left()) << names(editor_processes());
}

// Every page of the program shares one web process: the first page, whose
// view the next ones were made related to, can close and be dropped after
// its keep time while another lives, and a new page still joins that
// process and talks back.
TEST_F(LinuxWebView, SharesOneWebProcessThatOutlivesTheFirstPage) {
  ASSERT_TRUE(no_editor_processes_left()) << names(editor_processes());
  Session first;
  Session second;
  ASSERT_TRUE(first.view && second.view);
  ASSERT_TRUE(pump_until(
      [&] {
        first.pump();
        second.pump();
      },
      [&] { return first.page.has("size 480x270") && second.page.has("size 480x270"); }))
      << first.page.said() << "\n---" << second.page.said();
  const auto web_processes = named(descendants(), "WebKitWebProces");
  ASSERT_EQ(web_processes.size(), 1u) << names(descendants());

  first.view.reset();
  // Past the first page's keep time, with the second still shown.
  const auto dropped = std::chrono::steady_clock::now() + std::chrono::milliseconds(kKeepMs + 500);
  ASSERT_TRUE(pump_until([&] { second.pump(); },
                         [&] { return std::chrono::steady_clock::now() > dropped; }));

  Session third;
  ASSERT_TRUE(third.view);
  ASSERT_TRUE(pump_until(
      [&] {
        second.pump();
        third.pump();
      },
      [&] { return third.page.has("size 480x270"); }))
      << third.page.said();
  const auto now_serving = named(descendants(), "WebKitWebProces");
  ASSERT_EQ(now_serving.size(), 1u) << names(descendants());
  EXPECT_EQ(now_serving[0].pid, web_processes[0].pid);
  EXPECT_TRUE(second.page.failures.empty()) << second.page.said();
  EXPECT_TRUE(third.page.failures.empty()) << third.page.said();
}

// The panel program ends, or WebKit's web process under it: one call of the
// failure handler, the view goes quiet (its descriptor never readable
// again), nothing is left running once it is released, and the next view
// opens.
TEST_F(LinuxWebView, ReportsAProgramThatEndsOnceAndOpensAgain) {
  struct Case {
    const char* victim;  // the process name's start
    const char* reason;  // the failure's start
  };
  const Case cases[] = {
      {"zumbak-panel", "the panel program ended"},
      {"WebKitWebProces", "the panel's web process"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.victim);
    // Pages kept from earlier openings would keep a web process alive.
    ASSERT_TRUE(no_editor_processes_left()) << names(editor_processes());
    Session s;
    ASSERT_TRUE(s.view);
    ASSERT_TRUE(s.wait_for_page());
    const auto victims = named(descendants(), c.victim);
    ASSERT_EQ(victims.size(), 1u) << names(descendants());
    kill(victims[0].pid, SIGKILL);
    ASSERT_TRUE(s.wait_for([&] { return !s.page.failures.empty(); })) << s.page.said();
    for (int i = 0; i < 20; ++i) s.pump();
    ASSERT_EQ(s.page.failures.size(), 1u) << s.page.said();
    EXPECT_EQ(s.page.failures[0].rfind(c.reason, 0), 0u) << s.page.failures[0];
    pollfd watched{s.view->pump_fd(), POLLIN, 0};
    EXPECT_EQ(poll(&watched, 1, 0), 0) << "the descriptor of a failed view stays readable";
    s.view.reset();
    EXPECT_TRUE(no_editor_processes_left()) << names(editor_processes());

    Session next;
    ASSERT_TRUE(next.view);
    EXPECT_TRUE(next.wait_for_page());
  }
}

// The program inherits the socket and nothing else of the host: not a
// descriptor the host opened without close-on-exec, not its environment
// beyond what X11 and WebKit need.
TEST_F(LinuxWebView, GivesTheProgramOnlyItsSocketAndAShortEnvironment) {
  ASSERT_TRUE(no_editor_processes_left()) << names(editor_processes());
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);  // no close-on-exec
  setenv("ZUMBAK_TEST_SECRET", "1", 1);
  Session s;
  ASSERT_TRUE(s.view);
  ASSERT_TRUE(s.wait_for_page());
  const pid_t panel = panel_program_pid();
  ASSERT_NE(panel, 0);

  namespace fs = std::filesystem;
  const std::string fd_dir = "/proc/" + std::to_string(panel) + "/fd/";
  const std::string leaked = fs::read_symlink("/proc/self/fd/" + std::to_string(pipe_ends[0]));
  for (const auto& entry : fs::directory_iterator(fd_dir)) {
    std::error_code error;
    const std::string target = fs::read_symlink(entry.path(), error).string();
    EXPECT_NE(target, leaked) << "descriptor " << entry.path().filename();
  }
  for (int standard = 0; standard < 3; ++standard) {
    EXPECT_EQ(fs::read_symlink(fd_dir + std::to_string(standard)), "/dev/null");
  }
  EXPECT_EQ(fs::read_symlink(fd_dir + "3").string().rfind("socket:", 0), 0u);

  std::ifstream environ("/proc/" + std::to_string(panel) + "/environ");
  const std::vector<std::string> allowed = {
      "DISPLAY", "XAUTHORITY", "HOME", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS", "GDK_SCALE"};
  std::string variable;
  while (std::getline(environ, variable, '\0')) {
    const std::string name = variable.substr(0, variable.find('='));
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), name), allowed.end()) << name;
  }
  unsetenv("ZUMBAK_TEST_SECRET");
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

// Replaces the panel program beside this test for one test's time.
class ProgramSwap {
 public:
  ProgramSwap()
      : program_(std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zumbak-panel") {
    std::filesystem::rename(program_, saved());
  }
  ~ProgramSwap() {
    std::error_code ignored;
    std::filesystem::remove(program_, ignored);
    std::filesystem::rename(saved(), program_);
  }
  void write_script(const std::string& text,
                    std::filesystem::perms perms = std::filesystem::perms::owner_all) {
    std::error_code ignored;
    std::filesystem::remove_all(program_, ignored);
    std::ofstream(program_) << text;
    std::filesystem::permissions(program_, perms);
  }
  void make_folder() {
    std::error_code ignored;
    std::filesystem::remove_all(program_, ignored);
    std::filesystem::create_directory(program_);
  }
  std::string path() const { return program_.string(); }

 private:
  std::filesystem::path saved() const { return program_.string() + ".saved"; }
  std::filesystem::path program_;
};

TEST_F(LinuxWebView, SaysWhenTheProgramIsMissingOrBroken) {
  // A program still running would take the openings.
  ASSERT_TRUE(no_editor_processes_left()) << names(editor_processes());
  XParent parent(480, 270);
  Page page;
  ProgramSwap swap;
  // Beside this test, then where an installed prefix keeps it.
  const std::filesystem::path prefix =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path();
  const std::string missing = "the panel program is missing (looked for " + swap.path() + ", " +
                              (prefix / "libexec/zumbak/zumbak-panel").string() + ")";
  EXPECT_EQ(child_view_obstacle(ParentWindow::Kind::X11), missing);
  WebViewResult result =
      create_child_view({ParentWindow::Kind::X11, parent.window()}, page.settings({480, 270}));
  ASSERT_TRUE(std::holds_alternative<std::string>(result));
  EXPECT_EQ(std::get<std::string>(result), missing);

  // A program that ends at once, saying nothing.
  swap.write_script("#!/bin/sh\nexit 0\n");
  EXPECT_EQ(child_view_obstacle(ParentWindow::Kind::X11), "");
  std::unique_ptr<WebView> view = open(parent, page, {480, 270});
  ASSERT_TRUE(view);
  ASSERT_TRUE(pump_until([&] { view->pump(); }, [&] { return !page.failures.empty(); }));
  for (int i = 0; i < 20; ++i) view->pump();
  EXPECT_EQ(page.failures, std::vector<std::string>{"the panel program ended"});
  view.reset();

  // What is there but cannot be run is named for what it is, before
  // anything is started.
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string reason;
  };
  namespace fs = std::filesystem;
  const Case cases[] = {
      {"a folder", [&] { swap.make_folder(); }, " is not a regular file"},
      {"a script without #!", [&] { swap.write_script("exit 0\n"); },
       " is neither an ELF binary nor a #! script"},
      {"no execute bit",
       [&] {
         swap.write_script("#!/bin/sh\nexit 0\n", fs::perms::owner_read | fs::perms::owner_write);
       },
       " is not executable"},
  };
  for (const Case& c : cases) {
    c.make();
    const std::string reason = "the panel program " + swap.path() + c.reason;
    EXPECT_EQ(child_view_obstacle(ParentWindow::Kind::X11), reason) << c.what;
    Page refused;
    WebViewResult made =
        create_child_view({ParentWindow::Kind::X11, parent.window()}, refused.settings({480, 270}));
    ASSERT_TRUE(std::holds_alternative<std::string>(made)) << c.what;
    EXPECT_EQ(std::get<std::string>(made), reason) << c.what;
  }
}

// A closed editor's page stays hidden in the program: closing returns at
// once, the same instance's next opening shows that page again in its new
// window without loading it anew, and once no page is left the program
// lingers, then ends within about a second.
TEST_F(LinuxWebView, KeepsAClosedPageForTheNextOpeningThenEndsAfterTheLinger) {
  ASSERT_TRUE(no_editor_processes_left()) << names(editor_processes());
  auto instance = std::make_shared<int>(7);
  XParent first_window(480, 270);
  Page first;
  std::unique_ptr<WebView> view = open(first_window, first, {480, 270}, 0, instance);
  ASSERT_TRUE(view);
  ASSERT_TRUE(pump_until([&] { view->pump(); }, [&] { return first.has("size 480x270"); }))
      << first.said();
  const pid_t program = panel_program_pid();
  ASSERT_NE(program, 0);
  const std::size_t web_processes = named(descendants(), "WebKitWebProces").size();

  auto started = std::chrono::steady_clock::now();
  view.reset();
  const auto close_took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(close_took, std::chrono::milliseconds(5));
  first_window.destroy();

  XParent second_window(640, 360);
  Page second;
  started = std::chrono::steady_clock::now();
  view = open(second_window, second, {640, 360}, 0, instance);
  ASSERT_TRUE(view);
  ASSERT_TRUE(pump_until(
      [&] {
        view->pump();
        second_window.drain_events();
      },
      [&] { return second.has("size 640x360"); }))
      << second.said();
  const auto reopen_took = std::chrono::steady_clock::now() - started;
  std::printf("reopening shown after %lld ms\n",
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(reopen_took).count()));
  EXPECT_EQ(std::count(second.paths.begin(), second.paths.end(), "/"), 0)
      << "the kept page was loaded again";
  EXPECT_EQ(panel_program_pid(), program);
  EXPECT_EQ(named(descendants(), "WebKitWebProces").size(), web_processes);
  EXPECT_TRUE(second.failures.empty()) << second.said();

  view.reset();
  // Kept, then lingering: still there for a while, gone soon after.
  const auto closed = std::chrono::steady_clock::now();
  const auto keep_and_linger = std::chrono::milliseconds(kKeepMs + kLingerMs);
  std::this_thread::sleep_for(keep_and_linger / 2);
  EXPECT_TRUE(named(descendants(), "zumbak-panel").size() == 1u);
  EXPECT_TRUE(pump_until([] { reap_adopted(); }, [] { return editor_processes().empty(); },
                         std::chrono::seconds(5)))
      << names(editor_processes());
  const auto gone_after = std::chrono::steady_clock::now() - closed;
  EXPECT_LT(gone_after, keep_and_linger + std::chrono::milliseconds(2000));
}

TEST_F(LinuxWebView, RefusesParentsItCannotEmbedInto) {
  Page page;
  struct Case {
    ParentWindow parent;
    const char* reason;
  };
  const Case cases[] = {
      {{ParentWindow::Kind::Cocoa, 1}, "the parent is not an X11 window"},
      {{ParentWindow::Kind::Win32, 1}, "the parent is not an X11 window"},
      {{ParentWindow::Kind::X11, 0}, "the host gave no parent window"},
  };
  for (const Case& c : cases) {
    WebViewResult result = create_child_view(c.parent, page.settings({480, 270}));
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.reason;
    EXPECT_EQ(std::get<std::string>(result), c.reason);
  }
  // A window that does not exist is found out by the program, which says so
  // through the failure handler.
  WebViewResult result =
      create_child_view({ParentWindow::Kind::X11, 0x7fffffff}, page.settings({480, 270}));
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WebView>>(result));
  WebView& view = *std::get<std::unique_ptr<WebView>>(result);
  ASSERT_TRUE(pump_until([&] { view.pump(); }, [&] { return !page.failures.empty(); }));
  EXPECT_EQ(page.failures,
            std::vector<std::string>{"the parent is not an X11 window of this display"});
}

// Run with DISPLAY unset: the view says why each time it is asked, without
// starting anything.
TEST(LinuxWebViewWithoutDisplay, ReportsTheMissingDisplayAtEveryOpening) {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') GTEST_SKIP() << "a display is set";
  Page page;
  EXPECT_EQ(child_view_obstacle(ParentWindow::Kind::X11), "no X11 display (DISPLAY is not set)");
  for (int opening = 0; opening < 2; ++opening) {
    WebViewResult result =
        create_child_view({ParentWindow::Kind::X11, 1}, page.settings({480, 270}));
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), "no X11 display (DISPLAY is not set)");
  }
  EXPECT_TRUE(descendants().empty());
}

}  // namespace
}  // namespace zumbak::testing
