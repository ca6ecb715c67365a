// The editor's gestures on their way to the host: written in order as
// gesture and value events, kept when the host's list refuses one, and
// refused (never overwritten) when the ring is full.

#include "clap/editor/gesture_outbox.h"

#include <gtest/gtest.h>

#include <vector>

#include "lib/params/parameter_table.h"

namespace zumbak::testing {
namespace {

struct Written {
  uint16_t type;
  clap::Id id;
  double value;
  bool operator==(const Written&) const = default;
};

// An output list that takes `room` events, then refuses.
struct OutputList {
  explicit OutputList(std::size_t capacity) : room(capacity) {
    list.ctx = this;
    list.try_push = [](const clap::OutputEvents* l, const clap::EventHeader* e) {
      auto* self = static_cast<OutputList*>(l->ctx);
      if (self->events.size() == self->room) return false;
      EXPECT_EQ(e->space_id, clap::kCoreEventSpaceId);
      EXPECT_EQ(e->time, 0u);
      double value = 0.0;
      clap::Id id = 0;
      if (e->type == clap::kEventParamValue) {
        EXPECT_EQ(e->size, sizeof(clap::EventParamValue));
        const auto* v = reinterpret_cast<const clap::EventParamValue*>(e);
        EXPECT_EQ(v->note_id, -1);
        EXPECT_EQ(v->key, -1);
        value = v->value;
        id = v->param_id;
      } else {
        EXPECT_EQ(e->size, sizeof(clap::EventParamGesture));
        id = reinterpret_cast<const clap::EventParamGesture*>(e)->param_id;
      }
      self->events.push_back({e->type, id, value});
      return true;
    };
  }
  std::size_t room;
  std::vector<Written> events;
  clap::OutputEvents list{};
};

TEST(GestureOutbox, WritesGesturesInOrderAndKeepsWhatTheHostRefused) {
  GestureOutbox box;
  const std::size_t bd_level = param_index("bd_level");
  const clap::Id level = host_number("bd_level");
  ASSERT_TRUE(box.push(GestureOutbox::Kind::Begin, bd_level, 0.0));
  ASSERT_TRUE(box.push(GestureOutbox::Kind::Value, bd_level, 0.25));
  ASSERT_TRUE(box.push(GestureOutbox::Kind::End, bd_level, 0.0));

  OutputList first(2);
  box.drain(&first.list);
  EXPECT_EQ(first.events, (std::vector<Written>{{clap::kEventParamGestureBegin, level, 0.0},
                                                {clap::kEventParamValue, level, 0.25}}));
  OutputList second(10);
  box.drain(&second.list);
  EXPECT_EQ(second.events, (std::vector<Written>{{clap::kEventParamGestureEnd, level, 0.0}}));
  OutputList nothing_left(10);
  box.drain(&nothing_left.list);
  box.drain(nullptr);
  EXPECT_TRUE(nothing_left.events.empty());
}

TEST(GestureOutbox, RefusesTheNewestWhenFull) {
  GestureOutbox box;
  std::size_t taken = 0;
  while (box.push(GestureOutbox::Kind::Value, 0, static_cast<double>(taken))) ++taken;
  EXPECT_GT(taken, 100u);
  OutputList all(taken + 1);
  box.drain(&all.list);
  ASSERT_EQ(all.events.size(), taken);
  EXPECT_EQ(all.events.back().value, static_cast<double>(taken - 1));
  EXPECT_TRUE(box.push(GestureOutbox::Kind::Value, 0, 0.0));
}

}  // namespace
}  // namespace zumbak::testing
