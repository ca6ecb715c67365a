// The editor's gestures on their way to the host: written in order as
// gesture and value events, kept when the host's list refuses one, and
// refused (never overwritten) when the ring is full, without ever leaving
// a gesture open at the host.

#include "clap/gesture_outbox.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "lib/params/parameter_table.h"

namespace zumbak::testing {
namespace {

// One received event, cut down to what the tests compare. Gesture begin and end carry no value, so
// theirs stays 0.0. The defaulted comparison lets whole vectors be checked at once.
struct Written {
  uint16_t type;
  clap::Id id;
  double value;
  bool operator==(const Written&) const = default;
};

// An output list that takes `room` events, then refuses.
struct OutputList {
  // The list keeps a pointer to this object, so an OutputList must stay where it was built; a
  // copy's callback would write into the original.
  explicit OutputList(std::size_t capacity) : room(capacity) {
    list.ctx = this;
    list.try_push = [](const clap::OutputEvents* l, const clap::EventHeader* e) {
      auto* self = static_cast<OutputList*>(l->ctx);
      // Refuses before recording anything, so a refused event leaves no trace here and can only
      // turn up later if the outbox kept it.
      if (self->events.size() == self->room) return false;
      EXPECT_EQ(e->space_id, clap::kCoreEventSpaceId);
      EXPECT_EQ(e->time, 0u);
      double value = 0.0;
      clap::Id id = 0;
      if (e->type == clap::kEventParamValue) {
        EXPECT_EQ(e->size, sizeof(clap::EventParamValue));
        const auto* v = reinterpret_cast<const clap::EventParamValue*>(e);
        // In CLAP, -1 is the wildcard for note and key: the value applies to the parameter as a
        // whole, not to one voice.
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
  // Serves as both the count of accepted pushes and the next value, so the ring ends up holding 0
  // to taken - 1.
  std::size_t taken = 0;
  while (box.push(GestureOutbox::Kind::Value, 0, static_cast<double>(taken))) ++taken;
  EXPECT_GT(taken, 100u);
  // One place more than needed: a surplus event would be recorded and break the size check instead
  // of being turned away.
  OutputList all(taken + 1);
  box.drain(&all.list);
  ASSERT_EQ(all.events.size(), taken);
  // The refused push carried the value `taken`; finding it here would mean that it had overwritten
  // an accepted one.
  EXPECT_EQ(all.events.back().value, static_cast<double>(taken - 1));
  EXPECT_TRUE(box.push(GestureOutbox::Kind::Value, 0, 0.0));
}

// Empty when every begin the host saw is closed by its end and no end
// comes without its begin; else what went wrong first.
std::string unbalanced(const std::vector<Written>& events) {
  std::map<clap::Id, int> open;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Written& e = events[i];
    if (e.type == clap::kEventParamGestureBegin) ++open[e.id];
    if (e.type == clap::kEventParamGestureEnd && --open[e.id] < 0) {
      return "an end without its begin at event " + std::to_string(i);
    }
  }
  for (const auto& [id, count] : open) {
    if (count != 0) return std::to_string(count) + " begins left open on " + std::to_string(id);
  }
  return {};
}

TEST(GestureOutbox, OverflowNeverLeavesAGestureOpen) {
  using Kind = GestureOutbox::Kind;
  struct Push {
    Kind kind;
    std::size_t param;
  };
  // Each script is pushed until well past the ring's size, with no drain.
  const struct {
    const char* what;
    std::vector<Push> script;
  } cases[] = {
      {"clicks", {{Kind::Begin, 3}, {Kind::Value, 3}, {Kind::End, 3}}},
      {"drags", {{Kind::Begin, 1}, {Kind::Value, 1}, {Kind::Value, 1}, {Kind::End, 1}}},
      {"two knobs crossing",
       {{Kind::Begin, 1}, {Kind::Begin, 2}, {Kind::Value, 1}, {Kind::End, 1}, {Kind::End, 2}}},
      {"a begin twice", {{Kind::Begin, 4}, {Kind::Begin, 4}, {Kind::Value, 4}, {Kind::End, 4}}},
  };
  for (const auto& c : cases) {
    GestureOutbox box;
    std::size_t dropped = 0;
    for (int round = 0; round < 1000; ++round) {
      for (const Push& push : c.script) {
        if (!box.push(push.kind, push.param, 0.5)) ++dropped;
      }
    }
    EXPECT_GT(dropped, 0u) << c.what;
    OutputList all(100000);
    box.drain(&all.list);
    EXPECT_GT(all.events.size(), 1000u) << c.what;
    EXPECT_EQ(unbalanced(all.events), "") << c.what;
    // Once drained, the ring takes whole gestures again.
    EXPECT_TRUE(box.push(Kind::Begin, 0, 0.0) && box.push(Kind::End, 0, 0.0)) << c.what;
  }

  // A gesture held open while the ring fills still gets its end, and the
  // end of a begin that found no room is dropped with it.
  GestureOutbox box;
  ASSERT_TRUE(box.push(Kind::Begin, 5, 0.0));
  while (box.push(Kind::Value, 6, 0.0)) {
  }
  EXPECT_FALSE(box.push(Kind::Begin, 7, 0.0));
  EXPECT_TRUE(box.push(Kind::End, 5, 0.0));
  EXPECT_FALSE(box.push(Kind::End, 7, 0.0));
  OutputList all(100000);
  box.drain(&all.list);
  ASSERT_FALSE(all.events.empty());
  EXPECT_EQ(all.events.back(),
            (Written{clap::kEventParamGestureEnd, host_number(kParams[5].id), 0.0}));
  EXPECT_EQ(unbalanced(all.events), "");
}

}  // namespace
}  // namespace zumbak::testing
