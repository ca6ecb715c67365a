// The publisher behind the pushed state: the first pump publishes, a pump
// that finds the state as published publishes nothing, and each change of a
// parameter, a pattern bit or the playing step publishes exactly once, with
// the next change number and the document the state request would answer.

#include "editor/state_publisher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "editor/panel_state.h"
#include "lib/params/parameter_table.h"

namespace zumbak::testing {
namespace {

class StatePublishing : public ::testing::Test {
 protected:
  // Publishes, and checks that what was published is the state now.
  bool update() {
    const bool published = publisher.update(params, step);
    EXPECT_EQ(publisher.document(), panel_state_document(params, step));
    return published;
  }

  ParameterSet params;
  std::atomic<int32_t> step{-1};
  StatePublisher publisher;
};

TEST_F(StatePublishing, TheFirstPumpPublishesAndAnUnchangedStateNothing) {
  EXPECT_EQ(publisher.change(), 0u);
  EXPECT_TRUE(update());
  EXPECT_EQ(publisher.change(), 1u);
  for (int pump = 0; pump < 5; ++pump) EXPECT_FALSE(update());
  EXPECT_EQ(publisher.change(), 1u);
}

TEST_F(StatePublishing, EachChangePublishesOnce) {
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"a parameter", [&] { params.set_normalised(param_index("bd_level"), 0.25); }},
      {"a pattern bit of A", [&] { params.pattern().toggle(0, 1, 0); }},
      {"a pattern bit of B", [&] { params.pattern().toggle(1, 11, 15); }},
      {"the same bit back", [&] { params.pattern().toggle(1, 11, 15); }},
      {"the playing step", [&] { step.store(3); }},
      {"the step back to none", [&] { step.store(-1); }},
      {"the last parameter", [&] { params.set_normalised(kParamCount - 1, 1.0); }},
  };
  ASSERT_TRUE(update());
  uint64_t change = publisher.change();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_TRUE(update());
    EXPECT_EQ(publisher.change(), ++change);
    EXPECT_FALSE(update());
    EXPECT_EQ(publisher.change(), change);
  }
}

TEST_F(StatePublishing, AValueSetAgainUnchangedPublishesNothing) {
  ASSERT_TRUE(update());
  params.set_normalised(param_index("bd_level"), params.normalised(param_index("bd_level")));
  step.store(-1);
  EXPECT_FALSE(update());
}

}  // namespace
}  // namespace zumbak::testing
