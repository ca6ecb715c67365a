// The editor's gestures on the VST3 side: each reaches the host through
// IComponentHandler with the parameter's id and the value as stored, and
// the value lands in the parameter set.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/params/parameter_set.h"
#include "support/host_number.h"
#include "support/vst3/component_handler.h"
#include "vst3/editor/editor_gestures.h"

namespace zumbak::testing {
namespace {

using namespace vst3;

TEST(Vst3Gestures, GoThroughTheComponentHandlerAndChangeTheParameterSet) {
  auto params = std::make_shared<ParameterSet>();
  RecordingComponentHandler handler;
  {
    EditorGestures gestures(params);
    const std::size_t master = *params->find_id("master");
    const std::size_t select = *params->find_id("select");

    gestures.set_normalised(master, 0.3);  // no handler yet: the value still lands
    EXPECT_NEAR(params->normalised(master), 0.3, 1e-7);

    gestures.set_handler(&handler);
    EXPECT_EQ(handler.refs, 2u);
    gestures.begin_gesture(master);
    gestures.set_normalised(master, 2.0 / 3.0);
    gestures.set_normalised(master, NAN);  // ignored
    gestures.end_gesture(master);
    gestures.set_normalised(select, 0.5);
    gestures.begin_gesture(kParamCount);  // no such row: ignored
    EXPECT_FALSE(gestures.request_resize(1200, 675));

    const ParamID m = host_number_of("master"), s = host_number_of("select");
    const std::vector<RecordingComponentHandler::Call> expected = {
        {"begin", m, -1.0},
        {"perform", m, params->normalised(master)},
        {"end", m, -1.0},
        {"perform", s, 6.0 / 11.0},
    };
    EXPECT_EQ(handler.calls, expected);
    EXPECT_NEAR(params->normalised(master), 0.667, 1e-7);
  }
  EXPECT_EQ(handler.refs, 1u);  // given back with the gestures
}

TEST(Vst3Gestures, MarkDirtyAsksTheHandlersSecondInterfaceWhereItHasOne) {
  auto params = std::make_shared<ParameterSet>();
  RecordingComponentHandler handler;
  {
    EditorGestures gestures(params);
    gestures.mark_dirty();  // no handler yet: nothing to tell
    gestures.set_handler(&handler);
    gestures.mark_dirty();
    EXPECT_EQ(handler.dirty_calls, std::vector<bool>{true});
    EXPECT_EQ(handler.refs, 2u);  // the interface asked for is given back at once
    handler.offer_handler2 = false;
    gestures.mark_dirty();
    EXPECT_EQ(handler.dirty_calls.size(), 1u);
    EXPECT_TRUE(handler.calls.empty());  // no edit was reported
  }
  EXPECT_EQ(handler.refs, 1u);
}

}  // namespace
}  // namespace zumbak::testing
