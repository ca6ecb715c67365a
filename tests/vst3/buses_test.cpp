// The bus layout a host connects: no audio input, one stereo output and one
// 16-channel note input; output arrangements other than two channels are
// refused; 32-bit samples only, no latency, the context fields asked for.

#include <gtest/gtest.h>

#include <string>

#include "support/vst3/hosted_vst3.h"
#include "support/vst3/vst3_module.h"

namespace zumbak::testing {
namespace {

using namespace vst3;

// Checks the connections a plug-in instance offers its host, and that a refused speaker
// arrangement leaves the last accepted one in place. The fixture builds and initializes a fresh
// instance for each test and terminates it afterwards, so the tests run between initialize and
// activation and never process audio. They talk to the component and the processor directly, and
// reach one optional interface by querying the component.
class Vst3Buses : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creation is asserted first because the next line goes through the component pointer; a fatal
    // failure here also skips the test body.
    ASSERT_TRUE(host.created());
    ASSERT_EQ(host.component->initialize(nullptr), kResultOk);
  }
  void TearDown() override { host.component->terminate(); }

  // Declared before the host, which is built from it: members are destroyed in reverse order, so
  // the instance goes before its module.
  Vst3Module module;
  HostedVst3 host{module};
};

TEST_F(Vst3Buses, OneStereoOutputAndOneNoteInput) {
  IComponent& c = *host.component;
  EXPECT_EQ(c.getBusCount(kAudio, kInput), 0);
  EXPECT_EQ(c.getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(c.getBusCount(kEvent, kInput), 1);
  EXPECT_EQ(c.getBusCount(kEvent, kOutput), 0);

  struct Expected {
    MediaType type;
    BusDirection dir;
    int32_t channels;
    // A string object rather than a pointer, so the check below compares characters and not
    // addresses.
    std::u16string name;
  };
  for (const Expected& e :
       {Expected{kAudio, kOutput, 2, u"Output"}, Expected{kEvent, kInput, 16, u"Note Input"}}) {
    BusInfo bus{};
    ASSERT_EQ(c.getBusInfo(e.type, e.dir, 0, bus), kResultOk);
    EXPECT_EQ(bus.media_type, e.type);
    EXPECT_EQ(bus.direction, e.dir);
    EXPECT_EQ(bus.channel_count, e.channels);
    EXPECT_EQ(std::u16string(bus.name), e.name);
    EXPECT_EQ(bus.bus_type, kMain);
    EXPECT_EQ(bus.flags, BusInfo::kDefaultActive);
    // Off, then on again, so the bus is left active, as its default-active flag announces it.
    EXPECT_EQ(c.activateBus(e.type, e.dir, 0, false), kResultOk);
    EXPECT_EQ(c.activateBus(e.type, e.dir, 0, true), kResultOk);
  }
  BusInfo bus{};
  // Each call names a bus just outside the counts above: index 0 where there is no bus, index 1
  // after the only output, and a negative index.
  EXPECT_EQ(c.getBusInfo(kAudio, kInput, 0, bus), kInvalidArgument);
  EXPECT_EQ(c.getBusInfo(kAudio, kOutput, 1, bus), kInvalidArgument);
  EXPECT_EQ(c.getBusInfo(kEvent, kOutput, 0, bus), kInvalidArgument);
  EXPECT_EQ(c.activateBus(kAudio, kInput, 0, true), kInvalidArgument);
  EXPECT_EQ(c.activateBus(kEvent, kInput, -1, true), kInvalidArgument);
  RoutingInfo in{kEvent, 0, 0}, out{};
  EXPECT_EQ(c.getRoutingInfo(in, out), kResultFalse);
  // No separate controller class is named, since the component object itself also answers for the
  // controller interface.
  TUID controller_class{};
  EXPECT_EQ(c.getControllerClassId(controller_class), kNotImplemented);
}

TEST_F(Vst3Buses, AcceptsOnlyTwoOutputChannelsAndNoInput) {
  IAudioProcessor& p = *host.processor;
  struct Case {
    const char* name;
    std::vector<SpeakerArrangement> inputs;
    std::vector<SpeakerArrangement> outputs;
    tresult result;
  };
  // The rows run in order on one processor. The first sets stereo, the next five are refused and
  // must leave stereo standing, and the last replaces it. That last row sets two speaker bits that
  // are not the stereo pair, so the number of channels decides, not which speakers they are.
  const Case cases[] = {
      {"stereo", {}, {arrangements::kStereo}, kResultTrue},
      {"mono", {}, {arrangements::kMono}, kResultFalse},
      {"5.1", {}, {arrangements::k51}, kResultFalse},
      {"no output", {}, {}, kResultFalse},
      {"two outputs", {}, {arrangements::kStereo, arrangements::kStereo}, kResultFalse},
      {"stereo input", {arrangements::kStereo}, {arrangements::kStereo}, kResultFalse},
      {"centre and LFE", {}, {kSpeakerC | kSpeakerLfe}, kResultTrue},
  };
  SpeakerArrangement accepted = arrangements::kStereo;
  for (const Case& c : cases) {
    // Mutable copies, because the call takes non-const pointers and the table is const.
    std::vector<SpeakerArrangement> in = c.inputs, out = c.outputs;
    EXPECT_EQ(p.setBusArrangements(in.data(), static_cast<int32_t>(in.size()), out.data(),
                                   static_cast<int32_t>(out.size())),
              c.result)
        << c.name;
    SpeakerArrangement now = 0;
    ASSERT_EQ(p.getBusArrangement(kOutput, 0, now), kResultOk);
    if (c.result == kResultTrue) accepted = c.outputs[0];
    EXPECT_EQ(now, accepted) << c.name;  // a refusal keeps the arrangement there was
  }
  SpeakerArrangement none = 0;
  EXPECT_EQ(p.getBusArrangement(kInput, 0, none), kInvalidArgument);
  // One output is claimed but no array is given: a malformed call, answered with a different code
  // from a well-formed layout that is refused.
  EXPECT_EQ(p.setBusArrangements(nullptr, 0, nullptr, 1), kInvalidArgument);
}

TEST_F(Vst3Buses, ProcessesThirtyTwoBitSamplesWithoutLatency) {
  IAudioProcessor& p = *host.processor;
  EXPECT_EQ(p.canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(p.canProcessSampleSize(kSample64), kResultFalse);
  EXPECT_EQ(p.getLatencySamples(), 0u);
  EXPECT_EQ(p.getTailSamples(), kInfiniteTail);
  for (IoMode mode : {kSimple, kAdvanced, kOfflineProcessing}) {
    EXPECT_EQ(host.component->setIoMode(mode), kResultOk);
  }
  EXPECT_EQ(host.component->setIoMode(7), kInvalidArgument);

  auto* requirements = query_interface<IProcessContextRequirements>(host.component);
  ASSERT_NE(requirements, nullptr);
  using R = IProcessContextRequirements;
  // Compared for equality, so an extra flag fails the test as much as a missing one.
  EXPECT_EQ(requirements->getProcessContextRequirements(),
            R::kNeedProjectTimeMusic | R::kNeedBarPositionMusic | R::kNeedCycleMusic |
                R::kNeedTempo | R::kNeedTimeSignature | R::kNeedTransportState);
  // The query added a reference, which is given back here.
  requirements->release();
}

}  // namespace
}  // namespace zumbak::testing
