// The VST3 editor view over a fake web view, driven as a host drives it: a
// frame with a run loop whose timer and descriptor handler pump the view on
// whatever thread, the panel's commands arriving inside that pump, sizes in
// pixels of the host's scale, the refusal where no view can be opened, and
// the plug-in's gesture path through a recording IComponentHandler.

#include "vst3/editor/editor_plug_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "lib/state/state_document.h"
#include "presets/factory_presets.h"
#include "support/editor_fakes.h"
#include "support/size_negotiation_cases.h"
#include "support/vst3/component_handler.h"
#include "support/vst3/fake_frame.h"
#include "view_platform.h"
#include "vst3/editor/editor_gestures.h"

namespace zumbak::testing {
namespace {

using namespace vst3;

constexpr int32_t kLargest = std::numeric_limits<int32_t>::max();

struct RecordedLog final : LogSink {
  std::vector<std::string> lines;
  void write(LogLevel, std::string_view target, std::string_view text) override {
    lines.push_back(std::string(target) + " " + std::string(text));
  }
};

// The plug-in instance the view keeps alive.
class Owner final : public Counted<FUnknown> {
 public:
  tresult queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
};

class EditorPlugViewTest : public ::testing::Test {
 protected:
  ~EditorPlugViewTest() override {
    if (view != nullptr) view->release();
    view_obstacle.clear();
  }

  IPlugView* make_view(std::string failure = {}) {
    return new EditorPlugView(owner, gestures, params, step, fake_view_factory(events, failure),
                              log);
  }

  tresult attach() { return view->attached(kParent, kPlatformTypeX11EmbedWindowID); }

  // The page posts `text` while the host's timer pumps the view.
  void post_from_page(std::string text) {
    events->on_pump = [this, text] {
      if (events->live != nullptr) events->live->settings.message_handler(text);
    };
    frame.run_loop.tick();
    events->on_pump = nullptr;
  }

  ViewRect size() {
    ViewRect r{-1, -1, -1, -1};
    EXPECT_EQ(view->getSize(&r), kResultOk);
    return r;
  }

  tresult set_scale(float factor) {
    void* out = nullptr;
    EXPECT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid.data(), &out), kResultOk);
    auto* scaling = static_cast<IPlugViewContentScaleSupport*>(out);
    const tresult result = scaling->setContentScaleFactor(factor);
    scaling->release();
    return result;
  }

  void* const kParent = reinterpret_cast<void*>(uintptr_t{0x2a00007});
  std::shared_ptr<ParameterSet> params = std::make_shared<ParameterSet>();
  std::shared_ptr<std::atomic<int32_t>> step = std::make_shared<std::atomic<int32_t>>(-1);
  std::shared_ptr<ViewEvents> events = std::make_shared<ViewEvents>();
  RecordedLog log;
  Owner owner;
  RecordingComponentHandler handler;
  int engine_restarts = 0;
  EditorGestures gestures{params, [this] { ++engine_restarts; }};
  FakeFrame frame;
  IPlugView* view = make_view();
};

TEST_F(EditorPlugViewTest, EmbedsOnlyIntoAnX11WindowAndOnlyOnce) {
  const struct {
    const char* type;
    tresult answer;
  } types[] = {
      {"X11EmbedWindowID", kResultTrue},
      {"x11embedwindowid", kResultFalse},
      {"HWND", kResultFalse},
      {"NSView", kResultFalse},
      {"", kResultFalse},
      {nullptr, kResultFalse},
  };
  for (const auto& t : types) {
    EXPECT_EQ(view->isPlatformTypeSupported(t.type), t.answer) << (t.type ? t.type : "null");
  }

  EXPECT_EQ(view->attached(kParent, "HWND"), kResultFalse);
  EXPECT_EQ(view->attached(nullptr, kPlatformTypeX11EmbedWindowID), kInvalidArgument);
  EXPECT_EQ(view->removed(), kResultFalse);  // nothing attached
  EXPECT_EQ(events->made, 0);

  EXPECT_EQ(attach(), kResultOk);
  EXPECT_EQ(attach(), kResultFalse);  // already open
  EXPECT_EQ(events->made, 1);
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(events->released, 1);

  // The web view takes its own input; the host keeps what it offers.
  EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
  EXPECT_EQ(view->onKeyUp(u'a', 0, 0), kResultFalse);
  EXPECT_EQ(view->onWheel(1.0f), kResultFalse);
  EXPECT_EQ(view->onFocus(1), kResultOk);
  EXPECT_EQ(view->canResize(), kResultTrue);
}

TEST_F(EditorPlugViewTest, AnswersOnlyItsOwnInterfaces) {
  void* out = nullptr;
  EXPECT_EQ(view->queryInterface(IPlugView::iid.data(), &out), kResultOk);
  EXPECT_EQ(out, view);
  EXPECT_EQ(view->queryInterface(FUnknown::iid.data(), &out), kResultOk);
  EXPECT_EQ(out, view);
  EXPECT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid.data(), &out), kResultOk);
  EXPECT_EQ(out, static_cast<IPlugViewContentScaleSupport*>(static_cast<EditorPlugView*>(view)));
  // Every interface counts into the one object.
  EXPECT_EQ(static_cast<FUnknown*>(out)->release(), 3u);
  EXPECT_EQ(view->queryInterface(IPlugFrame::iid.data(), &out), kNoInterface);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(view->queryInterface(IPlugView::iid.data(), nullptr), kInvalidArgument);
  EXPECT_EQ(view->release(), 2u);
  EXPECT_EQ(view->release(), 1u);
}

TEST_F(EditorPlugViewTest, ReportsTheEditorSizeInPixelsOfTheHostsScale) {
  const struct {
    float scale;
    uint32_t width;
    ViewRect reported;
  } cases[] = {
      {1, 960, {0, 0, 960, 540}},      {1, 1000, {0, 0, 1000, 562}},
      {2, 960, {0, 0, 1920, 1080}},    {2, 1920, {0, 0, 3840, 2160}},
      {1.5f, 1000, {0, 0, 1500, 843}}, {1.25f, 641, {0, 0, 801, 450}},
      {0.5f, 641, {0, 0, 321, 180}},   {2, 100, {0, 0, 1280, 720}},  // held within 640..1920
  };
  for (const auto& c : cases) {
    ASSERT_EQ(set_scale(c.scale), kResultTrue);
    params->editor_width().store(c.width);
    EXPECT_EQ(size(), c.reported) << c.scale << " " << c.width;
  }
  EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);

  // Not a scale: refused, and the last one holds.
  for (const float refused : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity()}) {
    EXPECT_EQ(set_scale(refused), kResultFalse) << refused;
  }
  EXPECT_EQ(size(), (ViewRect{0, 0, 1280, 720}));
}

// Each proposal through checkSizeConstraint, again (nothing more to
// constrain), then through onSize, after which getSize answers what
// checkSizeConstraint said.
TEST_F(EditorPlugViewTest, NegotiatesSizesAsCheckSizeConstraintSaysAndOnSizeThenTakes) {
  ASSERT_EQ(attach(), kResultOk);
  for (const SizeNegotiationCase& c : kSizeNegotiationCases) {
    const std::string what = std::to_string(c.width) + " x " + std::to_string(c.height) + " at " +
                             std::to_string(c.scale);
    ASSERT_EQ(set_scale(static_cast<float>(c.scale)), kResultTrue);
    params->editor_width().store(c.current);
    const auto rect = [](uint32_t w, uint32_t h) {
      return ViewRect{0, 0, static_cast<int32_t>(std::min<uint32_t>(w, kLargest)),
                      static_cast<int32_t>(std::min<uint32_t>(h, kLargest))};
    };
    const ViewRect adjusted = rect(c.adjusted_width, c.adjusted_height);
    ViewRect asked = rect(c.width, c.height);
    EXPECT_EQ(view->checkSizeConstraint(&asked), kResultTrue);
    EXPECT_EQ(asked, adjusted) << what;
    ViewRect again = asked;
    view->checkSizeConstraint(&again);
    EXPECT_EQ(again, asked) << what;

    ViewRect given = rect(c.width, c.height);
    EXPECT_EQ(view->onSize(&given), kResultOk);
    if (c.width > 0 && c.height > 0) {
      EXPECT_EQ(size(), adjusted) << what;
    }
    params->editor_width().store(c.current);
    EXPECT_EQ(view->onSize(&asked), kResultOk);
    EXPECT_EQ(size(), adjusted) << what;
  }
  // Coordinates that do not start at 0, and sizes past the coordinates' range.
  ASSERT_EQ(set_scale(1), kResultTrue);
  params->editor_width().store(960);
  ViewRect moved{30, 40, 830, 0};
  view->checkSizeConstraint(&moved);
  EXPECT_EQ(moved, (ViewRect{30, 40, 830, 490}));
  ViewRect edge{kLargest - 10, 0, kLargest, 0};
  view->checkSizeConstraint(&edge);
  EXPECT_EQ(edge, (ViewRect{kLargest - 10, 0, kLargest, 360}));
  EXPECT_EQ(view->checkSizeConstraint(nullptr), kInvalidArgument);
}

TEST_F(EditorPlugViewTest, TheHostsTimerPumpsTheOpenViewUntilItIsRemoved) {
  view->setFrame(&frame);
  ASSERT_EQ(attach(), kResultOk);
  ASSERT_EQ(frame.run_loop.timers.size(), 1u);
  EXPECT_EQ(frame.run_loop.intervals[0], EditorPlugView::kPumpMilliseconds);
  EXPECT_EQ(frame.run_loop.refs, 2u);  // the view holds the run loop while open
  frame.run_loop.tick();
  frame.run_loop.tick();
  EXPECT_EQ(events->pumps, 2);

  // A host that keeps the handler and fires it once more after removal.
  ITimerHandler* late = frame.run_loop.timers[0];
  late->addRef();
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_TRUE(frame.run_loop.timers.empty());
  EXPECT_EQ(frame.run_loop.unregistered, 1);
  EXPECT_EQ(frame.run_loop.refs, 1u);
  EXPECT_EQ(events->released, 1);
  late->onTimer();
  EXPECT_EQ(events->pumps, 2);
  late->release();

  // Opened again: a new view and a new timer.
  ASSERT_EQ(attach(), kResultOk);
  EXPECT_EQ(events->made, 2);
  EXPECT_EQ(frame.run_loop.timers.size(), 1u);
}

TEST_F(EditorPlugViewTest, ATickOnAnyThreadPumps) {
  view->setFrame(&frame);
  ASSERT_EQ(attach(), kResultOk);
  std::thread engine([this] { frame.run_loop.tick(); });
  engine.join();
  EXPECT_EQ(events->pumps, 1);
  frame.run_loop.tick();
  EXPECT_EQ(events->pumps, 2);
}

// A host whose run loop calls on its engine thread while its main thread
// closes the view: the view goes only once that pump has returned.
TEST_F(EditorPlugViewTest, RemovalWaitsForAPumpInProgressOnAnotherThread) {
  view->setFrame(&frame);
  ASSERT_EQ(attach(), kResultOk);
  std::promise<void> pumping;
  std::promise<void> removing;
  std::atomic<bool> pump_done{false};
  events->on_pump = [&] {
    pumping.set_value();
    removing.get_future().wait();
    // Time for a removal that does not wait to get under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pump_done = true;
  };
  std::thread engine([this] { frame.run_loop.tick(); });
  pumping.get_future().wait();
  removing.set_value();
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_TRUE(pump_done);
  EXPECT_EQ(events->released, 1);
  engine.join();
  EXPECT_EQ(events->pumps, 1);
}

TEST_F(EditorPlugViewTest, TheViewsDescriptorPumpsItWhileItIsOpen) {
  events->pump_fd = 42;
  view->setFrame(&frame);
  ASSERT_EQ(attach(), kResultOk);
  ASSERT_EQ(frame.run_loop.fds.size(), 1u);
  ASSERT_EQ(frame.run_loop.fds.count(42), 1u);
  EXPECT_EQ(frame.run_loop.timers.size(), 1u);  // the timer pumps as well
  // The descriptor carries the page's texts; the timer only the state.
  EXPECT_EQ(frame.run_loop.intervals, std::vector<TimerInterval>{33});

  post_from_page("size 800");  // by the timer
  events->on_pump = [this] { events->live->settings.message_handler("size 1000"); };
  frame.run_loop.ready(42);
  std::thread engine([this] { frame.run_loop.ready(42); });
  engine.join();
  EXPECT_EQ(events->pumps, 3);
  EXPECT_EQ(params->editor_width().load(), 1000u);
  events->on_pump = nullptr;

  // A host that keeps the handler and calls it once more after removal.
  IEventHandler* late = frame.run_loop.fds[42];
  late->addRef();
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_TRUE(frame.run_loop.fds.empty());
  EXPECT_EQ(frame.run_loop.fd_handlers_unregistered, 1);
  late->onFDIsSet(42);
  EXPECT_EQ(events->pumps, 3);
  late->release();
  EXPECT_EQ(frame.run_loop.refs, 1u);
}

TEST_F(EditorPlugViewTest, ADescriptorTheViewGivesUpIsNoLongerWatched) {
  events->pump_fd = 42;
  view->setFrame(&frame);
  ASSERT_EQ(attach(), kResultOk);
  events->on_pump = [this] { events->pump_fd = -1; };  // as a view that stopped working
  frame.run_loop.ready(42);
  EXPECT_TRUE(frame.run_loop.fds.empty());
  EXPECT_EQ(frame.run_loop.fd_handlers_unregistered, 1);
  frame.run_loop.tick();
  EXPECT_EQ(events->pumps, 2);
}

TEST_F(EditorPlugViewTest, ARunLoopThatTakesNeitherTimerNorDescriptorIsLetGo) {
  for (const int fd : {-1, 42}) {
    events->pump_fd = fd;
    frame.run_loop.takes_timers = false;
    frame.run_loop.watches_fds = false;
    view->setFrame(&frame);
    ASSERT_EQ(attach(), kResultOk);
    EXPECT_EQ(frame.run_loop.refs, 1u) << fd;
    EXPECT_EQ(view->removed(), kResultOk);
  }
}

TEST_F(EditorPlugViewTest, ARunLoopWithoutDescriptorsStillPumpsByTimer) {
  events->pump_fd = 42;
  frame.run_loop.watches_fds = false;
  view->setFrame(&frame);
  ASSERT_EQ(attach(), kResultOk);
  EXPECT_TRUE(frame.run_loop.fds.empty());
  frame.run_loop.tick();
  EXPECT_EQ(events->pumps, 1);
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(frame.run_loop.fd_handlers_unregistered, 0);  // nothing was watched
  EXPECT_EQ(frame.run_loop.refs, 1u);
}

TEST_F(EditorPlugViewTest, ReleasingAViewThatWasNeverRemovedClosesEverything) {
  gestures.set_handler(&handler);
  view->setFrame(&frame);
  ASSERT_EQ(attach(), kResultOk);
  EXPECT_EQ(owner.refs, 2u);  // the view keeps the plug-in alive
  EXPECT_EQ(view->release(), 0u);
  view = nullptr;
  EXPECT_EQ(events->released, 1);
  EXPECT_TRUE(frame.run_loop.timers.empty());
  EXPECT_EQ(frame.run_loop.refs, 1u);
  EXPECT_EQ(frame.refs, 1u);
  EXPECT_EQ(owner.refs, 1u);
  EXPECT_EQ(handler.refs, 2u);  // the plug-in's, untouched by the view
}

TEST_F(EditorPlugViewTest, WithoutARunLoopTheViewStillOpens) {
  frame.offers_run_loop = false;
  view->setFrame(&frame);
  EXPECT_EQ(attach(), kResultOk);
  EXPECT_EQ(events->made, 1);
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(events->released, 1);
}

TEST_F(EditorPlugViewTest, ThePanelsSizeCommandAsksTheHostThroughTheFrame) {
  view->setFrame(&frame);
  ASSERT_EQ(attach(), kResultOk);

  post_from_page("size 800");
  const ViewRect wanted{0, 0, 800, 450};
  ASSERT_EQ(frame.requests.size(), 1u);
  EXPECT_EQ(frame.requests[0], wanted);
  EXPECT_EQ(frame.reported_while_asked[0], wanted);  // the host reads the new size back
  EXPECT_EQ(params->editor_width().load(), 800u);
  EXPECT_EQ(size(), wanted);
  ASSERT_FALSE(events->resizes.empty());
  EXPECT_EQ(events->resizes.back().width, 800u);
  EXPECT_EQ(events->resizes.back().height, 450u);

  // A host that refuses: the width and the view stay as they were.
  frame.accept = false;
  const std::size_t resizes = events->resizes.size();
  post_from_page("size 1280");
  ASSERT_EQ(frame.requests.size(), 2u);
  EXPECT_EQ(frame.requests[1], (ViewRect{0, 0, 1280, 720}));
  EXPECT_EQ(params->editor_width().load(), 800u);
  EXPECT_EQ(size(), wanted);
  EXPECT_EQ(events->resizes.size(), resizes);

  // Without a frame there is nobody to ask: refused.
  view->setFrame(nullptr);
  events->live->settings.message_handler("size 1000");
  EXPECT_EQ(frame.requests.size(), 2u);
  EXPECT_EQ(params->editor_width().load(), 800u);
}

TEST_F(EditorPlugViewTest, AWindowTheHostResizesBecomesTheEditorWidth) {
  ASSERT_EQ(attach(), kResultOk);
  params->editor_width().store(100);  // as a restored state may hold
  const struct {
    float scale;
    ViewRect given;
    uint32_t width_after;
    ViewBounds view_points;
  } cases[] = {
      // The reported size: the stored width stays as it was.
      {1, {0, 0, 640, 360}, 100, {640, 360}},
      {1, {0, 0, 1200, 675}, 1200, {1200, 675}},    // a size the host chose
      {1, {5, 5, 3005, 1692}, 1920, {3000, 1687}},  // beyond what the panel allows
      {1, {0, 0, 0, 0}, 1920, {}},                  // no size at all: nothing changes
      {2, {0, 0, 2560, 1440}, 1280, {1280, 720}},   // pixels at scale 2
      {2, {0, 0, 2560, 1441}, 1282, {1280, 721}},   // the bottom edge: half a point more
      {1.5f, {0, 0, 1501, 844}, 1001, {1001, 563}},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(set_scale(c.scale), kResultTrue);
    events->resizes.clear();
    ViewRect given = c.given;
    EXPECT_EQ(view->onSize(&given), kResultOk);
    EXPECT_EQ(params->editor_width().load(), c.width_after) << c.scale;
    if (c.view_points.width > 0) {
      // The web view fills whatever window the host made.
      ASSERT_EQ(events->resizes.size(), 1u);
      EXPECT_EQ(events->resizes[0].width, c.view_points.width) << c.scale;
      EXPECT_EQ(events->resizes[0].height, c.view_points.height) << c.scale;
    } else {
      EXPECT_TRUE(events->resizes.empty());
    }
  }
  EXPECT_EQ(view->onSize(nullptr), kInvalidArgument);
}

TEST_F(EditorPlugViewTest, TheHostsScaleReachesTheViewAndItsWindowInPixels) {
  ASSERT_EQ(set_scale(2), kResultTrue);
  view->setFrame(&frame);
  ASSERT_EQ(attach(), kResultOk);
  EXPECT_EQ(events->parent.scale, 2.0);
  EXPECT_EQ(events->live->settings.bounds.width, 960u);  // points

  // The panel asks for 800 points: the host hears 1600 x 900 pixels.
  post_from_page("size 800");
  ASSERT_EQ(frame.requests.size(), 1u);
  EXPECT_EQ(frame.requests[0], (ViewRect{0, 0, 1600, 900}));
  EXPECT_EQ(size(), (ViewRect{0, 0, 1600, 900}));
  EXPECT_EQ(params->editor_width().load(), 800u);
  ASSERT_FALSE(events->resizes.empty());
  EXPECT_EQ(events->resizes.back().width, 800u);

  // A new scale while open: the view hears it and the window's pixels
  // follow; the same scale again asks for nothing.
  ASSERT_EQ(set_scale(1.5f), kResultTrue);
  EXPECT_EQ(events->scales, std::vector<double>{1.5});
  ASSERT_EQ(frame.requests.size(), 2u);
  EXPECT_EQ(frame.requests[1], (ViewRect{0, 0, 1200, 675}));
  ASSERT_EQ(set_scale(1.5f), kResultTrue);
  EXPECT_EQ(frame.requests.size(), 2u);
  EXPECT_EQ(params->editor_width().load(), 800u);
}

TEST_F(EditorPlugViewTest, WithoutAScaleTheViewIsToldNone) {
  ASSERT_EQ(attach(), kResultOk);
  EXPECT_EQ(events->parent.scale, 0.0);
  EXPECT_EQ(size(), (ViewRect{0, 0, 960, 540}));
}

TEST_F(EditorPlugViewTest, WhereNoViewCanOpenAttachedIsRefusedWithOneLine) {
  view_obstacle = "no X11 display (DISPLAY is not set)";
  view->setFrame(&frame);
  for (int attempt = 1; attempt <= 2; ++attempt) {
    EXPECT_EQ(attach(), kResultFalse);
    ASSERT_EQ(log.lines.size(), static_cast<std::size_t>(attempt));
    EXPECT_EQ(log.lines.back(),
              "zumbak::editor Zumbak webview failed to embed: no X11 display (DISPLAY is not set)");
  }
  EXPECT_EQ(events->made, 0);
  EXPECT_EQ(view->removed(), kResultFalse);  // nothing attached
  EXPECT_EQ(frame.run_loop.refs, 1u);
  EXPECT_TRUE(frame.run_loop.timers.empty());

  view_obstacle.clear();
  EXPECT_EQ(attach(), kResultOk);
  EXPECT_EQ(events->made, 1);
}

TEST_F(EditorPlugViewTest, PanelGesturesReachTheComponentHandler) {
  gestures.set_handler(&handler);
  view->setFrame(&frame);
  ASSERT_EQ(attach(), kResultOk);
  for (const char* text : {"begin master", "set master 0.25", "end master", "set nothing 1"}) {
    post_from_page(text);
  }
  const std::size_t master = *params->find_id("master");
  const ParamID id = host_number("master");
  const std::vector<RecordingComponentHandler::Call> expected = {
      {"begin", id, -1.0},
      {"perform", id, params->normalised(master)},
      {"end", id, -1.0},
  };
  EXPECT_EQ(handler.calls, expected);
  EXPECT_NEAR(params->normalised(master), 0.25, 1e-6);
}

TEST_F(EditorPlugViewTest, StepsAndNewWidthsFromThePanelSetTheHostsDirtyFlag) {
  gestures.set_handler(&handler);
  view->setFrame(&frame);
  ASSERT_EQ(attach(), kResultOk);
  for (const char* text : {"begin master", "set master 0.25", "end master", "step 2 0 0"}) {
    post_from_page(text);
  }
  EXPECT_TRUE(handler.dirty_calls.empty());
  post_from_page("step 0 1 4");
  post_from_page("size 800");
  EXPECT_EQ(handler.dirty_calls, (std::vector<bool>{true, true}));
  frame.accept = false;
  post_from_page("size 1000");  // refused: nothing changed
  EXPECT_EQ(handler.dirty_calls.size(), 2u);
  EXPECT_EQ(handler.refs, 2u);  // every interface asked for was given back

  // A handler without IComponentHandler2 is asked nothing more.
  handler.offer_handler2 = false;
  post_from_page("step 0 1 4");
  EXPECT_EQ(handler.dirty_calls.size(), 2u);
  EXPECT_EQ(params->pattern().snapshot()[1], 0u);  // flipped twice
}

TEST_F(EditorPlugViewTest, AFailedOpeningLogsOneLinePerOpeningAndKeepsItsSize) {
  view->release();
  view = make_view("no display");
  view->setFrame(&frame);
  for (int opening = 1; opening <= 3; ++opening) {
    EXPECT_EQ(attach(), kResultOk);
    ASSERT_EQ(log.lines.size(), static_cast<std::size_t>(opening));
    EXPECT_EQ(log.lines.back(), "zumbak::editor Zumbak webview failed to embed: no display");
    EXPECT_TRUE(frame.run_loop.timers.empty());  // nothing to pump
    EXPECT_EQ(size(), (ViewRect{0, 0, 960, 540}));
    EXPECT_EQ(view->removed(), kResultOk);
  }
  EXPECT_EQ(frame.run_loop.refs, 1u);
}

TEST_F(EditorPlugViewTest, APresetChosenInThePanelLoadsAsTheComponentStateDoes) {
  gestures.set_handler(&handler);
  view->setFrame(&frame);
  ASSERT_EQ(attach(), kResultOk);
  const FactoryPreset& preset = factory_presets()[7];
  post_from_page("preset 7");
  std::string expected(preset.document);
  expected.insert(expected.size() - 2, R"(,"preset":")" + std::string(preset.name) + '"');
  EXPECT_EQ(write_state(*params), expected);
  EXPECT_EQ(engine_restarts, 1);
  // The host reads every value again and counts the project changed.
  EXPECT_EQ(handler.restarts, std::vector<int32_t>{kParamValuesChanged});
  EXPECT_EQ(handler.dirty_calls, std::vector<bool>{true});
  EXPECT_TRUE(handler.calls.empty());  // no edits of its own

  post_from_page("preset 99");
  EXPECT_EQ(engine_restarts, 1);
  EXPECT_EQ(handler.restarts.size(), 1u);
}

}  // namespace
}  // namespace zumbak::testing
