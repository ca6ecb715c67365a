// The state extension: the saved-state document in the CLAP framing, loads
// that apply all or nothing, and streams that move a few bytes per call.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/clap/hosted_plugin.h"
#include "support/clap/memory_streams.h"
#include "support/fresh_state_document.h"
#include "support/stereo_block.h"

namespace zumbak::testing {
namespace {

// Drives a module's state extension through two plug-in instances that share one module and one
// host. A saved state is an eight-byte length, lowest byte first, followed by the JSON document.
// Tests load a document into one instance, save it and compare bytes, either with the same
// instance or after passing them to the second. The host's thread role is shared by both
// instances, so tests that call the extension directly set it first.
const std::string kFreshDocument(kFreshStateDocument);

// A document that changes some of everything.
const std::string kEditedDocument =
    R"({"version":"0.1.0","params":{"master":{"f32":0.25},"variation":{"i32":2},)"
    R"("run":{"bool":true},"select":{"i32":7}},"fields":{"editor-width":"1200",)"
    R"("pattern":"[[1,4369,3,4,5,6,7,8,9,10,11,12],[65535,0,0,0,0,0,0,0,0,0,0,0]]"}})";

// Turns a parameter's index into the id that events and value() take. The result of get_info is
// not looked at, so the index must be one the plug-in has.
clap::Id id_of(const HostedPlugin& plugin, uint32_t index) {
  clap::ParamInfo info{};
  plugin.params().get_info(plugin.plugin(), index, &info);
  return info.id;
}

class ClapState : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(first.init());
    ASSERT_TRUE(second.init());
  }

  ClapModule module;
  FakeHost host;
  // Both instances take the module and host by reference, so those two must stay declared above
  // them: members are built in this order and destroyed in reverse.
  HostedPlugin first{module, host};
  HostedPlugin second{module, host};
};

TEST_F(ClapState, FreshInstanceSavesTheDocumentAfterItsLength) {
  EXPECT_EQ(first.save(), framed(kFreshDocument));
}

TEST_F(ClapState, SaveLoadSaveGivesTheSameBytes) {
  ASSERT_TRUE(first.load(framed(kEditedDocument)));
  const std::vector<unsigned char> saved = first.save();
  ASSERT_FALSE(saved.empty());
  ASSERT_TRUE(second.load(saved));
  EXPECT_EQ(second.save(), saved);
  // Equal bytes compare only the documents; this also compares the values each instance reports
  // through its parameters.
  for (uint32_t i = 0; i < 32; ++i) {
    EXPECT_EQ(second.value(id_of(second, i)), first.value(id_of(first, i))) << i;
  }
}

TEST_F(ClapState, WhatTheHostSetsItselfNeverMarksTheProjectChanged) {
  ASSERT_TRUE(first.load(framed(kEditedDocument)));
  ASSERT_TRUE(first.activate(48000.0) && first.start_processing());
  EventList events;
  events.param_value(0, id_of(first, 0), 0.5);
  StereoBlock out(64);
  first.process(out, events);
  first.save();
  EXPECT_EQ(host.dirty_marks, 0);
}

TEST_F(ClapState, LoadSetsWhatTheDocumentNamesAndKeepsTheRest) {
  ASSERT_TRUE(first.load(framed(kEditedDocument)));
  const std::vector<unsigned char> bytes = first.save();
  ASSERT_GT(bytes.size(), 8u);
  // Skips the eight length bytes; the size check above keeps begin() + 8 within the vector.
  const std::string saved(bytes.begin() + 8, bytes.end());
  EXPECT_NE(saved.find(R"("master":{"f32":0.25})"), std::string::npos);
  // The edited document does not name bd_level, so its value must survive the load.
  EXPECT_NE(saved.find(R"("bd_level":{"f32":0.8})"), std::string::npos);
  EXPECT_NE(saved.find(R"("variation":{"i32":2})"), std::string::npos);
  EXPECT_NE(saved.find(R"("editor-width":"1200")"), std::string::npos);
  EXPECT_NE(saved.find(R"([[1,4369,3,4,5,6,7,8,9,10,11,12],[65535,0,)"), std::string::npos);
}

TEST_F(ClapState, StreamsMovingFewBytesPerCall) {
  ASSERT_TRUE(first.load(framed(kEditedDocument)));
  const std::vector<unsigned char> whole = first.save();

  host.role = ThreadRole::Main;
  MemoryOutput out(3);
  ASSERT_TRUE(first.state().save(first.plugin(), out.stream()));
  EXPECT_EQ(out.bytes, whole);
  // Shows that the save really was split into many small writes.
  EXPECT_GT(out.calls, 100);

  MemoryInput in(whole, 5);
  ASSERT_TRUE(second.state().load(second.plugin(), in.stream()));
  EXPECT_EQ(second.save(), whole);
}

TEST_F(ClapState, SaveFailsWhenTheStreamStopsTakingBytes) {
  host.role = ThreadRole::Main;
  // 5 stops inside the eight-byte length, 100 beyond it.
  for (uint64_t taken : {0u, 5u, 100u}) {
    MemoryOutput out;
    out.fail_after = taken;
    EXPECT_FALSE(first.state().save(first.plugin(), out.stream())) << taken;
  }
}

TEST_F(ClapState, BrokenStreamsFailAndChangeNothing) {
  ASSERT_TRUE(first.load(framed(kEditedDocument)));
  // The edited state differs from a fresh one, so a load that fell back to defaults would show as
  // well as one that applied in part.
  const std::vector<unsigned char> before = first.save();

  std::vector<unsigned char> short_document = framed(std::string(50, ' '));
  short_document[0] = 100;  // the length promises 100 bytes; 50 follow
  std::vector<unsigned char> truncated = framed(kFreshDocument);
  truncated.resize(truncated.size() - 1);
  std::vector<unsigned char> oversized = framed(kFreshDocument);
  // Byte 3 counts units of 2^24, so 4 adds 4 * 16 MiB = 64 MiB to the promised length.
  oversized[3] = 0x04;  // 64 MiB and more
  const std::vector<std::vector<unsigned char>> cases = {
      {},
      {1, 0, 0},
      short_document,
      truncated,
      oversized,
      framed(""),
      framed("{}"),
      framed(R"({"version":"0.1.0","params":{"master":{"f32":0.5}},"fields":3})"),
  };
  // In the last case master is valid but fields is not an object: master must stay at 0.25, not
  // become 0.5.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_FALSE(first.load(cases[i])) << "case " << i;
    EXPECT_EQ(first.save(), before) << "case " << i;
  }
}

TEST_F(ClapState, SaveAndLoadBelongToTheMainThread) {
  host.role = ThreadRole::Audio;
  MemoryOutput out;
  EXPECT_FALSE(first.state().save(first.plugin(), out.stream()));
  EXPECT_TRUE(out.bytes.empty());
  MemoryInput in(framed(kEditedDocument));
  EXPECT_FALSE(first.state().load(first.plugin(), in.stream()));
  EXPECT_EQ(first.save(), framed(kFreshDocument));

  // With the main role set, the null stream is the only ground left for refusal.
  host.role = ThreadRole::Main;
  EXPECT_FALSE(first.state().save(first.plugin(), nullptr));
  EXPECT_FALSE(first.state().load(first.plugin(), nullptr));
}

}  // namespace
}  // namespace zumbak::testing
