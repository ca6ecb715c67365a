// State through IBStream: the bare saved-state document, handed over in one
// write and read from the stream's position to its end; every failure leaves
// the instance exactly as it was.

#include <gtest/gtest.h>

#include <string>

#include "support/fresh_state_document.h"
#include "support/host_number.h"
#include "support/vst3/hosted_vst3.h"
#include "support/vst3/vst3_module.h"

namespace zumbak::testing {
namespace {

using namespace vst3;

// Drives save and load through the component's and controller's stream calls, on in-memory
// streams. Every test starts with two instances made from one module; host does most of the work,
// and other takes in what host saved. State is judged by saving again and comparing text, so an
// unwanted change shows up as a different document.
class Vst3State : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.bring_up(48000.0));
    ASSERT_TRUE(other.bring_up(44100.0));
  }

  // Declared before the two instances because members are built in this order and destroyed in
  // reverse, so the module outlasts both.
  Vst3Module module;
  HostedVst3 host{module};
  HostedVst3 other{module};
};

const std::string kEdited =
    R"({"params":{"master":{"f32":0.25},"variation":{"i32":2}},)"
    R"("fields":{"editor-width":"1200","pattern":"[[0,1,2,3,4,5,6,7,8,9,10,11],)"
    R"([65535,1,0,0,0,0,0,0,0,0,0,0]]"}})";

TEST_F(Vst3State, SavesTheDocumentInOneWriteAndLoadsItBack) {
  MemoryStream saved;
  ASSERT_EQ(host.component->getState(&saved), kResultOk);
  EXPECT_EQ(saved.text(), kFreshStateDocument);
  EXPECT_EQ(saved.writes, 1);
  // The stream lives on the stack, so a reference kept after getState would dangle.
  EXPECT_EQ(saved.refs, 1u);

  // Edited, saved, loaded into another instance: the same bytes again.
  ASSERT_EQ(host.load(kEdited), kResultOk);
  const std::string edited = host.save();
  EXPECT_NE(edited, kFreshStateDocument);
  EXPECT_NE(edited.find(R"("master":{"f32":0.25})"), std::string::npos);
  EXPECT_NE(edited.find(R"("editor-width":"1200")"), std::string::npos);
  MemoryStream in(edited);
  in.chunk = 7;  // a host stream that hands over a few bytes at a time
  // A short read must not be taken for the end of the document: at 7 bytes a read, loading takes
  // many reads.
  ASSERT_EQ(other.component->setState(&in), kResultOk);
  EXPECT_EQ(other.save(), edited);
  // Variation 2 reads as 1.0 on the controller before setComponentState is called, so the
  // component's load alone has updated it.
  EXPECT_EQ(other.controller->getParamNormalized(host_number_of("variation")), 1.0);
  EXPECT_EQ(other.controller->setComponentState(&in), kResultOk);
}

TEST_F(Vst3State, ReadsFromTheStreamsPositionToItsEnd) {
  MemoryStream in("HOST HEADER|" + kEdited);
  // "HOST HEADER|" is 12 bytes, so position 12 is the opening brace of kEdited.
  in.position = 12;
  ASSERT_EQ(host.component->setState(&in), kResultOk);
  EXPECT_EQ(in.position, static_cast<int64_t>(in.bytes.size()));
  EXPECT_NE(host.save().find(R"("master":{"f32":0.25})"), std::string::npos);
}

TEST_F(Vst3State, AFailedLoadChangesNothing) {
  ASSERT_EQ(host.load(kEdited), kResultOk);
  // Taken after an edit, so a failed load that fell back to the fresh state would show too.
  const std::string before = host.save();
  struct Case {
    const char* name;
    std::string bytes;
    int64_t fail_after;
  };
  const std::string half(kFreshStateDocument.substr(0, kFreshStateDocument.size() / 2));
  // The two JSON cases with bad fields carry master 0.5 against the loaded 0.25, which exposes
  // parameters applied before the fields are checked.
  const Case cases[] = {
      {"empty stream", "", INT64_MAX},
      {"short document", half, INT64_MAX},
      {"no fields", R"({"params":{"master":{"f32":0.5}}})", INT64_MAX},
      {"fields a number", R"({"params":{"master":{"f32":0.5}},"fields":3})", INT64_MAX},
      {"not JSON", "\x01\x02\xff", INT64_MAX},
      {"stream fails mid-read", std::string(kFreshStateDocument), 100},
  };
  for (const Case& c : cases) {
    MemoryStream in(c.bytes);
    in.chunk = 64;
    in.fail_after = c.fail_after;
    EXPECT_EQ(host.component->setState(&in), kResultFalse) << c.name;
    EXPECT_EQ(host.save(), before) << c.name;
  }
  EXPECT_EQ(host.component->setState(nullptr), kInvalidArgument);
  EXPECT_EQ(host.component->getState(nullptr), kInvalidArgument);
  EXPECT_EQ(host.controller->setComponentState(nullptr), kInvalidArgument);
  EXPECT_EQ(host.save(), before);

  MemoryStream refusing;
  refusing.fail_after = 0;
  EXPECT_EQ(host.component->getState(&refusing), kResultFalse);
}

TEST_F(Vst3State, TheControllerKeepsNoStateOfItsOwn) {
  MemoryStream out;
  ASSERT_EQ(host.controller->getState(&out), kResultOk);
  EXPECT_TRUE(out.bytes.empty());
  // The component accepts this same document, so an unchanged save shows that the controller
  // ignored it.
  MemoryStream in(kEdited);
  ASSERT_EQ(host.controller->setState(&in), kResultOk);
  EXPECT_EQ(host.save(), kFreshStateDocument);
}

}  // namespace
}  // namespace zumbak::testing
