/*
 * Opens a PanelEditor on fake web views and follows each view from the factory to its release. The
 * returned EditorHandle keeps the view alive; meanwhile the view's handlers hold shares of the
 * parameters and the host context, and destroying the handle must give them back. ViewEvents
 * outlives the views and counts those made and released, with live pointing at an open one. Later
 * tests make the opening fail, or let the host destroy the handle in the middle of a call that
 * came through it.
 */
#include "editor/panel_editor.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/editor_fakes.h"

namespace zumbak::testing {
namespace {

struct RecordedLog final : LogSink {
  struct Line {
    LogLevel level;
    std::string target;
    std::string text;
  };
  std::vector<Line> lines;
  void write(LogLevel level, std::string_view target, std::string_view text) override {
    // Both texts are copied into strings, since what a string_view points at need not outlive the
    // call.
    lines.push_back({level, std::string(target), std::string(text)});
  }
};

class PanelEditorTest : public ::testing::Test {
 protected:
  std::shared_ptr<ParameterSet> params = std::make_shared<ParameterSet>();
  std::shared_ptr<std::atomic<int32_t>> step = std::make_shared<std::atomic<int32_t>>(-1);
  std::shared_ptr<FakeEditorContext> context = std::make_shared<FakeEditorContext>(params);
  std::shared_ptr<ViewEvents> events = std::make_shared<ViewEvents>();
  RecordedLog log;
  PanelEditor editor{params, step};
  const ParentWindow parent{ParentWindow::Kind::X11, 0x2a00007};

  // The caller must keep the handle, because the view is released with it.
  EditorHandle open() {
    return editor.open_editor(parent, context, log, fake_view_factory(events));
  }
};

TEST_F(PanelEditorTest, SizeIsTheWidthHeldWithin640To1920AndNineSixteenthsOfIt) {
  EXPECT_EQ(editor.editor_size().width, 960u);  // a fresh plug-in
  EXPECT_EQ(editor.editor_size().height, 540u);
  const struct {
    uint32_t stored, width, height;
  } cases[] = {
      {1000, 1000, 562},
      {641, 641, 360},
      {640, 640, 360},
      {1920, 1920, 1080},
      // A restored width may be anything; the editor is held to the panel's
      // widths and the stored value stays as it was.
      {100, 640, 360},
      {0, 640, 360},
      {639, 640, 360},
      {1921, 1920, 1080},
      {477218589, 1920, 1080},
      {4294967295u, 1920, 1080},
  };
  for (const auto& c : cases) {
    // Stored directly, past the clamping that the size message does, so the clamping on reading is
    // what is tested. The height is cut to a whole number: 641 * 9 / 16 = 360.56 gives 360.
    params->editor_width().store(c.stored);
    EXPECT_EQ(editor.editor_size().width, c.width) << c.stored;
    EXPECT_EQ(editor.editor_size().height, c.height) << c.stored;
    // A scale factor is accepted but must not alter the reported size.
    EXPECT_TRUE(editor.scale_factor_changed(2.0));
    EXPECT_EQ(editor.editor_size().height, c.height) << c.stored;
    EXPECT_EQ(params->editor_width().load(), c.stored);

    // The view opens at the size reported.
    EditorHandle handle = open();
    ASSERT_NE(events->live, nullptr);
    EXPECT_EQ(events->live->settings.bounds.width, c.width) << c.stored;
    EXPECT_EQ(events->live->settings.bounds.height, c.height) << c.stored;
  }
}

TEST_F(PanelEditorTest, OpeningBuildsAViewOfThePanelInTheHostsWindow) {
  ParentWindow seen{};
  auto factory = [&](ParentWindow p, WebViewSettings s) -> WebViewResult {
    seen = p;
    return fake_view_factory(events)(p, std::move(s));
  };
  params->editor_width().store(1000);
  EditorHandle handle = editor.open_editor(parent, context, log, factory);

  ASSERT_TRUE(handle.has_view());
  ASSERT_NE(events->live, nullptr);
  EXPECT_EQ(seen.handle, parent.handle);
  const WebViewSettings& settings = events->live->settings;
  EXPECT_EQ(settings.scheme, "zumbak");
  EXPECT_TRUE(settings.start_address.starts_with("zumbak://")) << settings.start_address;
  EXPECT_TRUE(settings.start_address.ends_with("/?plugin")) << settings.start_address;
  EXPECT_EQ(settings.bounds.width, 1000u);
  EXPECT_EQ(settings.bounds.height, 562u);
  EXPECT_TRUE(log.lines.empty());

  // The handlers are the panel's: the state is served, the commands reach
  // the host through the context and the view through the slot.
  step->store(3);
  // The step was stored after the view was opened, so finding 3 in the answer proves that the
  // handler reads the shared atomic when asked.
  const SchemeResponse state = settings.scheme_handler("/state");
  EXPECT_EQ(state.content_type, "application/json");
  EXPECT_NE(state.body.find(R"("step":3,)"), std::string::npos);
  settings.message_handler("begin master");
  settings.message_handler("size 1280");
  EXPECT_EQ(context->calls, (std::vector<std::string>{"begin master", "resize 1280x720"}));
  ASSERT_EQ(events->resizes.size(), 1u);
  EXPECT_EQ(events->resizes[0].height, 720u);

  // The handle reaches the same view as the size message did, so this is the second resize
  // recorded.
  handle.resize_view({1100, 618});
  handle.pump();
  EXPECT_EQ(events->resizes.size(), 2u);
  EXPECT_EQ(events->pumps, 1);
}

TEST_F(PanelEditorTest, ClosingReleasesTheViewAndEverythingItsHandlersHold) {
  // The editor may hold shares of its own, so these counts are compared with the ones before
  // opening, not with 1. The context is handed over only on opening, so for it the count must
  // return to 1.
  const long params_owners = params.use_count();
  const long step_owners = step.use_count();
  {
    EditorHandle handle = open();
    EXPECT_GT(context.use_count(), 1);
    EXPECT_GT(params.use_count(), params_owners);
  }
  EXPECT_EQ(events->released, 1);
  EXPECT_EQ(events->live, nullptr);
  EXPECT_EQ(context.use_count(), 1);
  EXPECT_EQ(params.use_count(), params_owners);
  EXPECT_EQ(step.use_count(), step_owners);
}

TEST_F(PanelEditorTest, ReopeningBuildsANewViewAtTheLastWidth) {
  {
    EditorHandle first = open();
    // The width is kept in params, not in the view, so it survives the close at the end of this
    // block.
    events->live->settings.message_handler("size 800");
  }
  EditorHandle second = open();
  EXPECT_EQ(events->made, 2);
  EXPECT_EQ(events->released, 1);
  EXPECT_EQ(events->live->settings.bounds.width, 800u);
  EXPECT_EQ(events->live->settings.bounds.height, 450u);

  // Two openings at once (two instances, or a host that opens twice) each
  // hold their own view.
  EditorHandle third = open();
  EXPECT_EQ(events->made, 3);
  EXPECT_EQ(events->released, 1);
}

TEST_F(PanelEditorTest, AFailedEmbeddingLogsOneLineAndStillGivesAHandle) {
  int factory_calls = 0;
  const auto fails_with = [&](std::string reason) {
    // The reason is captured by value because the parameter is gone by the time the editor calls
    // the returned factory; the counter lives as long as the test and is shared by reference.
    return [&factory_calls, reason](ParentWindow, WebViewSettings) -> WebViewResult {
      ++factory_calls;
      return reason;
    };
  };
  // The exception must not leave open_editor; its what() text becomes the reason in the log line.
  const auto throws = [&](ParentWindow, WebViewSettings) -> WebViewResult {
    ++factory_calls;
    throw std::runtime_error("WebKit went away");
  };
  // A result that holds a view pointer, but a null one, has to count as a failure too.
  const auto null_view = [&](ParentWindow, WebViewSettings) -> WebViewResult {
    ++factory_calls;
    return std::unique_ptr<WebView>();
  };
  const struct {
    ParentWindow parent;
    WebViewFactory factory;
    int factory_calls;
    const char* reason;
  } cases[] = {
      {parent, fails_with("cannot open display"), 1, "cannot open display"},
      {parent, throws, 1, "WebKit went away"},
      {parent, null_view, 1, "the web view was not made"},
      {{ParentWindow::Kind::Win32, 1},
       fails_with("unused"),
       0,
       "a Windows window handle cannot be embedded into"},
  };
  // The last case is refused for its window kind before the factory is tried, hence zero calls and
  // no trace of its "unused" reason.
  for (const auto& c : cases) {
    log.lines.clear();
    factory_calls = 0;
    {
      EditorHandle handle = editor.open_editor(c.parent, context, log, c.factory);
      EXPECT_FALSE(handle.has_view());
      handle.pump();  // harmless without a view
      handle.resize_view({640, 360});
    }
    EXPECT_EQ(factory_calls, c.factory_calls);
    ASSERT_EQ(log.lines.size(), 1u) << c.reason;
    EXPECT_EQ(log.lines[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines[0].target, "zumbak::editor");
    EXPECT_EQ(log.lines[0].text, std::string("Zumbak webview failed to embed: ") + c.reason);
    // The inner block has destroyed the handle, so this shows that a failed opening leaves no
    // share of the context behind.
    EXPECT_EQ(context.use_count(), 1) << c.reason;
  }
  EXPECT_EQ(events->made, 0);
}

// This test binary has no platform view: asked first, the editor says so
// in its one line, as it would where there is no display.
TEST_F(PanelEditorTest, CanOpenSaysNoWithTheOneFailureLineWhereNoViewCanBeMade) {
  EXPECT_FALSE(editor.can_open(ParentWindow::Kind::X11, log));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, LogLevel::Error);
  EXPECT_EQ(log.lines[0].target, "zumbak::editor");
  EXPECT_EQ(log.lines[0].text,
            "Zumbak webview failed to embed: " + child_view_obstacle(ParentWindow::Kind::X11));
  // If the reason were empty, the comparison above would also pass for a line that ends after the
  // colon.
  EXPECT_FALSE(child_view_obstacle(ParentWindow::Kind::X11).empty());
}

TEST_F(PanelEditorTest, AHostThatClosesTheEditorFromInsideThePumpDoesNotLoseTheView) {
  // Held by pointer so that the callback can destroy the handle while its own pump is running.
  auto handle = std::make_unique<EditorHandle>(open());
  events->on_pump = [&] {
    handle.reset();  // the view must live until its pump returns
    EXPECT_EQ(events->released, 0);
  };
  // The handle is null after this call. The view is still unreleased inside the callback and
  // released once pump has returned, so something in the call itself must keep the view alive.
  handle->pump();
  EXPECT_EQ(events->released, 1);
}

TEST_F(PanelEditorTest, AHostThatClosesTheEditorWhileAskedToResizeDoesNotLoseTheHandler) {
  struct ClosingContext final : EditorContext {
    // Points at the test's unique_ptr rather than at the handle, because the context must exist
    // before open_editor can make the handle.
    std::unique_ptr<EditorHandle>* handle = nullptr;
    void begin_gesture(std::size_t) override {}
    void set_normalised(std::size_t, double) override {}
    void end_gesture(std::size_t) override {}
    void mark_dirty() override {}
    bool load_preset(const FactoryPreset&) override { return false; }
    bool request_resize(uint32_t, uint32_t) override {
      // Destroys the handle while the message handler is still on the stack; returning true
      // afterwards sends the handler on along its path for an accepted size, now without an open
      // editor.
      handle->reset();
      return true;
    }
  };
  auto closing = std::make_shared<ClosingContext>();
  std::unique_ptr<EditorHandle> handle;
  closing->handle = &handle;
  handle = std::make_unique<EditorHandle>(
      editor.open_editor(parent, closing, log, fake_view_factory(events)));
  // The handler runs inside its own view, which must outlive the call.
  events->live->settings.message_handler("size 900");
  EXPECT_EQ(handle, nullptr);
  EXPECT_EQ(events->released, 1);
  // The accepted width stays, although the view went away during the request.
  EXPECT_EQ(params->editor_width().load(), 900u);
}

TEST(StderrLog, WritesOneLinePerEntry) {
  ::testing::internal::CaptureStderr();
  StderrLog log;
  log.write(LogLevel::Error, "zumbak::editor", "Zumbak webview failed to embed: no display");
  // The entry comes out as level and target in brackets, then the text and a newline.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[error zumbak::editor] Zumbak webview failed to embed: no display\n");
}

}  // namespace
}  // namespace zumbak::testing
