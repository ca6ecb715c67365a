/*
 * Feeds text messages to one PanelMessageHandler and checks their effect on what it shares with
 * the test: the ParameterSet, a fake host context and a fake web view. Pattern steps and the width
 * are read back from the ParameterSet, while gestures, values and resize requests are read from
 * the calls the context recorded, and view resizes from a shared ViewEvents. Several tests walk a
 * table on one fixture, so what a case leaves behind is where the next one starts unless the loop
 * clears it.
 */
#include "editor/panel_commands.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/editor_size.h"
#include "lib/params/parameter_table.h"
#include "support/editor_fakes.h"

namespace zumbak::testing {
namespace {

using Calls = std::vector<std::string>;

class PanelCommands : public ::testing::Test {
 protected:
  std::shared_ptr<ParameterSet> params = std::make_shared<ParameterSet>();
  std::shared_ptr<FakeEditorContext> context = std::make_shared<FakeEditorContext>(params);
  std::shared_ptr<ViewEvents> events = std::make_shared<ViewEvents>();
  std::shared_ptr<WebViewSlot> slot = std::make_shared<WebViewSlot>();
  PanelMessageHandler handler{params, build_parameter_id_map(), context, slot};

  // The slot is filled only after the handler was built on it, so the handler has to look for the
  // view when a message comes, not at construction.
  PanelCommands() { slot->fill(std::make_unique<FakeWebView>(events, WebViewSettings{})); }

  // A copy of the 24 row masks, compared whole after a message, so that a change to an unexpected
  // row fails too.
  PatternMemory::Masks masks() const { return params->pattern().snapshot(); }
  uint32_t width() const { return params->editor_width().load(); }
};

TEST_F(PanelCommands, EveryParameterIsKnownByItsIdentifier) {
  const ParameterIdMap ids = build_parameter_id_map();
  ASSERT_EQ(ids.size(), kParamCount);
  for (std::size_t i = 0; i < kParamCount; ++i) EXPECT_EQ(ids.at(kParams[i].id), i);
}

TEST_F(PanelCommands, GesturesReachTheEditorContext) {
  const struct {
    const char* message;
    Calls calls;
  } cases[] = {
      {"begin bd_level", {"begin bd_level"}},
      {"end bd_level", {"end bd_level"}},
      {"begin tempo extra tokens", {"begin tempo"}},
      {"set bd_level 0.5", {"set bd_level 0.500000"}},
      {"set bd_level 1.7", {"set bd_level 1.000000"}},
      {"set bd_level -3", {"set bd_level 0.000000"}},
      {"set bd_level inf", {"set bd_level 1.000000"}},
      {"set bd_level -INF", {"set bd_level 0.000000"}},
      {"set bd_level 0.25 more", {"set bd_level 0.250000"}},
      {"set tempo 1e-7", {"set tempo 0.000000"}},  // read with its exponent; see below
      // Ignored: each one changes nothing and asks nothing of the host.
      {"", {}},
      {" begin bd_level", {}},
      {"begin", {}},
      {"begin ", {}},
      {"Begin bd_level", {}},
      {"BEGIN bd_level", {}},
      {"begin BD_LEVEL", {}},
      {"begin bd_level\n", {}},
      {"begin\tbd_level", {}},
      {"begin bd_levels", {}},
      {"end nothing", {}},
      {"set bd_level", {}},
      {"set bd_level ", {}},
      {"set bd_level  0.5", {}},
      {"set bd_level 0.5\n", {}},
      {"set BD_LEVEL 0.5", {}},
      {"set bd_level half", {}},
      {"set bd_level nan", {}},
      {"sets bd_level 0.5", {}},
      {"gesture bd_level", {}},
  };
  // The calls print values with six decimals, enough to show the clamping: 1.7 arrives as 1.000000
  // and -3 as 0.000000. An infinity counts as a number and is clamped, while nan is dropped.
  for (const auto& c : cases) {
    context->calls.clear();
    const auto before = masks();
    handler(c.message);
    EXPECT_EQ(context->calls, c.calls) << '"' << c.message << '"';
    EXPECT_EQ(masks(), before) << c.message;
    EXPECT_EQ(width(), 960u) << c.message;
  }
}

TEST_F(PanelCommands, SetPassesTheValueReadAsAFloatAndNeverOpensAGesture) {
  handler("set bd_level 1e-7");
  handler("set bd_level 0.1");
  ASSERT_EQ(context->values.size(), 2u);
  // The text is rounded to float and then widened, so the host gets about 0.10000000149 for 0.1,
  // not the double nearest to 0.1; an exact comparison needs the same cast.
  EXPECT_EQ(context->values[0], static_cast<double>(1e-7f));
  EXPECT_EQ(context->values[1], static_cast<double>(0.1f));
  EXPECT_EQ(context->calls, (Calls{"set bd_level 0.000000", "set bd_level 0.100000"}));

  handler("begin sd_tone");  // left open: the handler never closes it
  EXPECT_EQ(context->calls.back(), "begin sd_tone");
  EXPECT_EQ(context->calls.size(), 3u);
}

TEST_F(PanelCommands, StepFlipsOneBitOfOneRow) {
  const struct {
    const char* message;
    std::size_t mask;  // pattern * 12 + row
    uint16_t bit;
  } cases[] = {
      {"step 0 1 4", 1, 1u << 4},        // A, BD, step 5
      {"step 1 11 15", 23, 1u << 15},    // B, CH, step 16
      {"step +1 1.9 4.7", 13, 1u << 4},  // truncated toward zero
      {"step 0 11.99 15.99", 11, 1u << 15}, {"step 00 0 0 extra", 0, 1u << 0},
      {"step 0 -1 3", 0, 1u << 3},       // negative gives 0
      {"step 1 nan -0.5", 12, 1u << 0},  // so does not-a-number
      {"step 0 2e0 1E1", 2, 1u << 10},
  };
  for (const auto& c : cases) {
    PatternMemory::Masks expected = masks();
    // Row 11 of pattern 1 is mask 1 * 12 + 11 = 23, and step index 15 is bit 1 << 15 = 32768. The
    // flip is made on a copy of all the masks, so the comparison also proves that the other rows
    // stayed.
    expected[c.mask] ^= c.bit;
    handler(c.message);
    EXPECT_EQ(masks(), expected) << c.message;
    handler(c.message);  // a second flip restores the row
    expected[c.mask] ^= c.bit;
    EXPECT_EQ(masks(), expected) << c.message;
  }
  // A flip goes into the pattern without a host edit; the context only hears mark_dirty, which the
  // fake counts in dirty_marks instead of listing it in calls.
  EXPECT_TRUE(context->calls.empty());
}

TEST_F(PanelCommands, MalformedOrOutOfRangeStepsAreIgnored) {
  // One bit is on beforehand, because in an empty pattern a message that wrongly cleared something
  // would go unnoticed.
  params->pattern().toggle(0, 1, 0);
  const auto before = masks();
  // The pattern must be written as a whole number, so 1.0, 1e0 and -0 are refused, although row
  // and step take fractions and exponents. 18446744073709551616 is 2 to the power 64: cut to 64
  // bits it would become 0 and pass as pattern A.
  for (const char* message :
       {"step",          "step 0",       "step 0 1",    "step 0 1 ",
        "step  0 1 4",   "step 0 1  4",  "step 2 0 0",  "step 0 12 0",
        "step 0 0 16",   "step 1.0 1 4", "step -0 1 4", "step -1 1 4",
        "step 1e0 1 4",  "step 0 x 4",   "step 0 1 x",  "step 18446744073709551616 0 0",
        "step 0 1e30 0", "step 0 0 inf", "Step 0 1 4",  "step\t0 1 4",
        "step 0 1 4\n"}) {
    handler(message);
    EXPECT_EQ(masks(), before) << '"' << message << '"';
  }
  EXPECT_TRUE(context->calls.empty());
}

TEST_F(PanelCommands, SizeClampsTheWidthAndResizesTheViewOnceAccepted) {
  const struct {
    const char* message;
    uint32_t width;
  } cases[] = {
      {"size 800", 800},  {"size 100", 640},     {"size 5000", 1920},     {"size 700.8", 700},
      {"size 641", 641},  {"size -5", 640},      {"size nan", 640},       {"size inf", 1920},
      {"size 1e3", 1000}, {"size 1920.9", 1920}, {"size 1280 720", 1280},
  };
  for (const auto& c : cases) {
    context->calls.clear();
    events->resizes.clear();
    handler(c.message);
    // The host and the view both get the width after clamping and truncation. A repeated width is
    // not skipped: size -5 and size nan give 640 twice in a row, and each still asks the host and
    // resizes the view.
    const ViewBounds bounds = editor_bounds(c.width);
    EXPECT_EQ(width(), c.width) << c.message;
    EXPECT_EQ(context->calls,
              Calls{"resize " + std::to_string(bounds.width) + "x" + std::to_string(bounds.height)})
        << c.message;
    ASSERT_EQ(events->resizes.size(), 1u) << c.message;
    EXPECT_EQ(events->resizes[0].width, bounds.width) << c.message;
    EXPECT_EQ(events->resizes[0].height, bounds.height) << c.message;
  }
  // The loop takes its heights from editor_bounds itself, so one is pinned by number: 700 * 9 / 16
  // = 393.75, cut to 393.
  EXPECT_EQ(editor_bounds(700).height, 393u);
}

TEST_F(PanelCommands, ARefusedSizeRestoresTheWidth) {
  context->accept_resize = false;
  handler("size 800");
  EXPECT_EQ(context->calls, Calls{"resize 800x450"});
  EXPECT_EQ(context->width_seen, 800u);  // the host read the new size while deciding
  // The handler stores 800 before it asks, so a refusal has to put the former 960 back.
  EXPECT_EQ(width(), 960u);
  EXPECT_TRUE(events->resizes.empty());
}

TEST_F(PanelCommands, UnreadableSizesAreIgnored) {
  // A readable number outside the range is clamped, but a token that is not wholly a number is
  // dropped before the width or the host is touched; 800px and 0x300 are not cut down to their
  // leading digits.
  for (const char* message :
       {"size", "size ", "size  800", "size wide", "size 800px", "SIZE 800", "size 0x300"}) {
    handler(message);
    EXPECT_EQ(width(), 960u) << message;
  }
  EXPECT_TRUE(context->calls.empty());
  EXPECT_TRUE(events->resizes.empty());
}

TEST_F(PanelCommands, ASizeWithoutAViewChangesOnlyTheWidth) {
  slot.reset();  // the editor was closed: the weak reference has expired
  EXPECT_EQ(events->released, 1);
  handler("size 1000");
  EXPECT_EQ(width(), 1000u);
  EXPECT_EQ(context->calls, Calls{"resize 1000x562"});
  EXPECT_TRUE(events->resizes.empty());
}

TEST_F(PanelCommands, AFlippedStepOrANewWidthTellsTheHostThatTheProjectChanged) {
  const struct {
    const char* message;
    bool accept_resize;
    int marks;  // mark_dirty calls the message makes
  } cases[] = {
      {"step 0 1 4", true, 1},   {"step 0 1 4", true, 1},  // each flip, also back
      {"step 2 0 0", true, 0},   {"step 0 1", true, 0},    // ignored steps change nothing
      {"size 800", true, 1},     {"size 800", true, 0},    // the same width again
      {"size 1000", false, 0},                             // refused: the width is restored
      {"size 5000", true, 1},    {"size wide", true, 0},
      {"begin master", true, 0}, {"set master 0.5", true, 0},  // values reach the host as edits
      {"end master", true, 0},
  };
  // The cases depend on their order: 800 is a change from 960, then no longer one, the refused
  // 1000 falls back to 800, and 5000 moves on to 1920. The counter runs on, so each case checks
  // only its increase.
  for (const auto& c : cases) {
    context->accept_resize = c.accept_resize;
    const int before = context->dirty_marks;
    handler(c.message);
    EXPECT_EQ(context->dirty_marks - before, c.marks) << c.message;
    if (c.marks > 0) {
      // Told after the change, so that a host saving at once saves it.
      EXPECT_EQ(context->dirty_seen.back().pattern, masks()) << c.message;
      EXPECT_EQ(context->dirty_seen.back().width, width()) << c.message;
    }
  }
  EXPECT_EQ(width(), 1920u);

  slot.reset();  // an accepted width without a view is still a change
  handler("size 700");
  // Two flips, 800, 5000 and this 700 make five.
  EXPECT_EQ(context->dirty_marks, 5);
}

TEST_F(PanelCommands, PresetLoadsTheFactoryPresetOfThatIndex) {
  const auto presets = factory_presets();
  const struct {
    const char* message;
    int index;  // the preset it loads, -1 for none
  } cases[] = {
      {"preset 3", 3},   {"preset 0", 0},   {"preset 25", 25}, {"preset 26", -1},
      {"preset -1", -1}, {"preset x", -1},  {"preset", -1},    {"preset  3", -1},
      {"preset 3 9", 3}, {"presets 3", -1}, {"PRESET 3", -1},
  };
  // Also guards the indexing below: 25 is the last valid index and 26 the first one past the end.
  ASSERT_EQ(presets.size(), 26u);
  for (const auto& c : cases) {
    // The marker name is put back for each case, so an ignored message shows as an unchanged name,
    // and the second load of preset 3 is not mistaken for what the first one left.
    params->set_loaded_preset("before");
    context->calls.clear();
    handler(c.message);
    if (c.index < 0) {
      EXPECT_TRUE(context->calls.empty()) << c.message;
      EXPECT_EQ(params->loaded_preset(), "before") << c.message;
      continue;
    }
    const FactoryPreset& preset = presets[static_cast<std::size_t>(c.index)];
    EXPECT_EQ(context->calls, std::vector<std::string>{"preset " + std::string(preset.key)})
        << c.message;
    EXPECT_EQ(params->loaded_preset(), preset.name) << c.message;
  }
}

}  // namespace
}  // namespace zumbak::testing
