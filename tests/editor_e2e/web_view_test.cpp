// The Linux web view on its own, under Xvfb: a page served on the private
// scheme talks back through `ipc`, in a plain X11 window that plays the
// host's.

#include "editor/web_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor_e2e/pump_until.h"
#include "editor_e2e/x_parent.h"

namespace zumbak {
namespace {

using testing::pump_until;
using testing::XParent;

// Reports what the page sees of the scheme and of `ipc`, then its size
// whenever it changes. Module scripts are strict, so writing to a
// read-only global throws.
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
</script></body></html>)html";

struct Page {
  std::vector<std::string> paths;
  std::vector<std::string> messages;

  WebViewSettings settings(ViewBounds bounds) {
    WebViewSettings s;
    s.scheme = "zumbak";
    s.scheme_handler = [this](std::string_view path) {
      paths.emplace_back(path);
      if (path == "/state") return SchemeResponse{"application/json", R"({"step":-1})"};
      return SchemeResponse{"text/html", kPage};
    };
    s.message_handler = [this](std::string_view text) { messages.emplace_back(text); };
    s.start_address = "zumbak://panel/?plugin";
    s.bounds = bounds;
    return s;
  }

  // For failure messages: everything the page said.
  std::string said() const {
    std::string all;
    for (const std::string& m : messages) all += "\n  " + m;
    return all;
  }

  bool has(const std::string& message) const {
    for (const std::string& m : messages) {
      if (m == message) return true;
    }
    return false;
  }
};

std::unique_ptr<WebView> open(XParent& parent, Page& page, ViewBounds bounds) {
  WebViewResult result =
      create_child_view({ParentWindow::Kind::X11, parent.window()}, page.settings(bounds));
  if (auto* why = std::get_if<std::string>(&result)) {
    ADD_FAILURE() << "no view: " << *why;
    return nullptr;
  }
  return std::move(std::get<std::unique_ptr<WebView>>(result));
}

// How many of this process's children are WebKit's helper processes.
int webkit_children() {
  int count = 0;
  const std::string parent = std::to_string(getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...
    const std::size_t close = line.rfind(')');
    const std::size_t open = line.find('(');
    if (close == std::string::npos || open == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    std::string ppid;
    rest >> state >> ppid;
    const std::string comm = line.substr(open + 1, close - open - 1);
    if (ppid == parent && state != "Z" && comm.rfind("WebKit", 0) == 0) ++count;
  }
  return count;
}

// A view of the test page in its own parent window, 480 x 270.
struct Session {
  XParent parent{480, 270};
  Page page;
  std::unique_ptr<WebView> view = open(parent, page, {480, 270});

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

TEST(LinuxWebView, ServesThePageAndCarriesItsMessagesBothWays) {
  // The first view starts GTK, which must leave the host's locale alone
  // whatever the environment asks for.
  setenv("LC_ALL", "C.UTF-8", 1);
  Session s;
  ASSERT_TRUE(s.view);
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
  ASSERT_TRUE(s.wait_for([&] { return s.page.has("size 480x270"); })) << s.page.said();
  // The start page, then the relative fetch with its query cut off.
  ASSERT_GE(s.page.paths.size(), 2u);
  EXPECT_EQ(s.page.paths[0], "/");
  EXPECT_EQ(s.page.paths[1], "/state");
  EXPECT_EQ(s.page.messages[0], R"(fetched|application/json|{"step":-1}|threw|threw|function)");

  s.parent.resize(800, 450);
  s.view->resize({800, 450});
  EXPECT_TRUE(s.wait_for([&] { return s.page.has("size 800x450"); })) << s.page.said();
  s.view->resize({640, 360});
  EXPECT_TRUE(s.wait_for([&] { return s.page.has("size 640x360"); })) << s.page.said();
}

TEST(LinuxWebView, SurvivesAHostThatDestroysItsWindowFirst) {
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

TEST(LinuxWebView, OpensAndClosesRepeatedlyAndSideBySide) {
  Session first;
  Session second;
  ASSERT_TRUE(first.view && second.view);
  // Each view answers its own page only: one start page, one fetch each.
  ASSERT_TRUE(first.wait_for(
      [&] { return first.page.has("size 480x270") && second.page.has("size 480x270"); }));
  EXPECT_EQ(first.page.paths, second.page.paths);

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

  // With no view left, WebKit's helper processes end too.
  EXPECT_TRUE(pump_until([] {}, [] { return webkit_children() == 0; })) << webkit_children();
}

TEST(LinuxWebView, RefusesParentsItCannotEmbedInto) {
  Page page;
  struct Case {
    ParentWindow parent;
    const char* reason;
  };
  const Case cases[] = {
      {{ParentWindow::Kind::Cocoa, 1}, "the parent is not an X11 window"},
      {{ParentWindow::Kind::Win32, 1}, "the parent is not an X11 window"},
      {{ParentWindow::Kind::X11, 0}, "the host gave no parent window"},
      {{ParentWindow::Kind::X11, 0x7fffffff}, "the parent is not an X11 window of this display"},
  };
  for (const Case& c : cases) {
    WebViewResult result = create_child_view(c.parent, page.settings({480, 270}));
    ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.reason;
    EXPECT_EQ(std::get<std::string>(result), c.reason);
  }
}

// Run with DISPLAY unset: GTK cannot start, and says why each time it is
// asked, without taking the process down.
TEST(LinuxWebViewWithoutDisplay, ReportsTheMissingDisplayAtEveryOpening) {
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') GTEST_SKIP() << "a display is set";
  Page page;
  for (int opening = 0; opening < 2; ++opening) {
    WebViewResult result =
        create_child_view({ParentWindow::Kind::X11, 1}, page.settings({480, 270}));
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), "no X11 display (DISPLAY is not set)");
  }
}

}  // namespace
}  // namespace zumbak
