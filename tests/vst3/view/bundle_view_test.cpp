// The editor view of the built bundle, as a host gets it from the
// controller: which names make a view, its size (also for the widths a
// restored state may hold), and its life beside the instance's: a view that
// outlives the controller, views made and attached many times, two
// instances' views at once. No display is used, so every attached() is
// refused with one line on standard error, and the view still reports its
// size.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/stderr_capture.h"
#include "support/vst3/fake_frame.h"
#include "support/vst3/hosted_vst3.h"
#include "support/vst3/vst3_module.h"

namespace zumbak::testing {
namespace {

using namespace vst3;

void* const kParent = reinterpret_cast<void*>(uintptr_t{0x7fffffff});

class Vst3BundleView : public ::testing::Test {
 protected:
  // Whatever the developer's session has, the editor finds no display.
  void SetUp() override { unsetenv("DISPLAY"); }

  Vst3Module module;
};

TEST_F(Vst3BundleView, OnlyTheEditorIsAView) {
  HostedVst3 plugin(module);
  ASSERT_TRUE(plugin.created());
  for (const char* name : {"Editor", "editor ", "", "view"}) {
    EXPECT_EQ(plugin.controller->createView(name), nullptr) << name;
  }
  EXPECT_EQ(plugin.controller->createView(nullptr), nullptr);

  IPlugView* view = plugin.controller->createView(kEditorViewType);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
  ViewRect size{};
  EXPECT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size, (ViewRect{0, 0, 960, 540}));
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(Vst3BundleView, AViewOutlivesTheControllerItCameFrom) {
  IPlugView* view = nullptr;
  {
    HostedVst3 plugin(module);
    ASSERT_TRUE(plugin.bring_up(48000.0));
    view = plugin.controller->createView(kEditorViewType);
    ASSERT_NE(view, nullptr);
  }  // the host terminates and releases the instance first
  FakeFrame frame;
  view->setFrame(&frame);
  const std::string errors = stderr_of(
      [&] { EXPECT_EQ(view->attached(kParent, kPlatformTypeX11EmbedWindowID), kResultFalse); });
  EXPECT_NE(errors.find("[error zumbak::editor] Zumbak webview failed to embed: "),
            std::string::npos)
      << errors;
  ViewRect size{};
  EXPECT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size, (ViewRect{0, 0, 960, 540}));
  EXPECT_EQ(view->release(), 0u);  // never removed: the instance goes with it
  EXPECT_EQ(frame.refs, 1u);
  EXPECT_EQ(frame.run_loop.refs, 1u);
}

TEST_F(Vst3BundleView, ManyRefusedOpeningsOfTwoInstancesLogOneLineEach) {
  HostedVst3 first(module);
  HostedVst3 second(module);
  ASSERT_TRUE(first.created() && second.created());
  FakeFrame frame;
  const std::string errors = stderr_of([&] {
    for (int round = 0; round < 5; ++round) {
      IPlugView* a = first.controller->createView(kEditorViewType);
      IPlugView* b = second.controller->createView(kEditorViewType);
      ASSERT_TRUE(a != nullptr && b != nullptr);
      for (IPlugView* view : {a, b}) {
        view->setFrame(&frame);
        EXPECT_EQ(view->attached(kParent, kPlatformTypeX11EmbedWindowID), kResultFalse);
      }
      EXPECT_EQ(a->removed(), kResultFalse);  // nothing attached; b is released as it is
      a->release();
      b->release();
    }
  });
  EXPECT_EQ(count(errors, "\n"), 10u) << errors;
  EXPECT_EQ(count(errors, "[error zumbak::editor] Zumbak webview failed to embed: "), 10u);
  EXPECT_EQ(frame.refs, 1u);
  EXPECT_EQ(frame.run_loop.refs, 1u);
}

// A restored width may be anything; the view reports it held within
// 640..1920 points, and the stored value goes on round-tripping as it was.
TEST_F(Vst3BundleView, ARestoredWidthIsHeldWithinThePanelsWidths) {
  HostedVst3 plugin(module);
  ASSERT_TRUE(plugin.bring_up(48000.0));
  const struct {
    const char* stored;
    ViewRect reported;
  } cases[] = {
      {"0", {0, 0, 640, 360}},        {"100", {0, 0, 640, 360}},
      {"639", {0, 0, 640, 360}},      {"1921", {0, 0, 1920, 1080}},
      {"100000", {0, 0, 1920, 1080}}, {"4294967295", {0, 0, 1920, 1080}},
  };
  for (const auto& c : cases) {
    const std::string field = std::string(R"("editor-width":")") + c.stored + '"';
    ASSERT_EQ(plugin.load(R"({"version":"0.1.0","params":{},"fields":{)" + field + "}}"), kResultOk)
        << c.stored;
    IPlugView* view = plugin.controller->createView(kEditorViewType);
    ASSERT_NE(view, nullptr);
    ViewRect size{};
    EXPECT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size, c.reported) << c.stored;
    // A host that gives the size reported changes nothing.
    EXPECT_EQ(view->onSize(&size), kResultOk);
    view->release();
    EXPECT_NE(plugin.save().find(field), std::string::npos) << c.stored;
  }
}

}  // namespace
}  // namespace zumbak::testing
