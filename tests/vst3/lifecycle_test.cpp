// Reference counting and a host that calls things out of order: every call
// gets an error result or is ignored, nothing crashes, and no reference
// outlives its owner.

#include <gtest/gtest.h>

#include <cmath>

#include "lib/base/identity.h"
#include "support/sample_rate_cases.h"
#include "support/vst3/component_handler.h"
#include "support/vst3/hosted_vst3.h"
#include "support/vst3/vst3_module.h"

namespace zumbak::testing {
namespace {

using namespace vst3;

TEST(Vst3Lifecycle, TheLastReleaseFreesTheInstanceAndGivesBackTheHostsObjects) {
  Vst3Module module;
  ASSERT_NE(module.factory(), nullptr);
  RecordingComponentHandler handler;
  void* obj = nullptr;
  ASSERT_EQ(
      module.factory()->createInstance(identity::kVst3ClassId.data(), IComponent::iid.data(), &obj),
      kResultOk);
  auto* component = static_cast<IComponent*>(obj);
  EXPECT_EQ(component->addRef(), 2u);
  auto* controller = query_interface<IEditController>(component);
  ASSERT_NE(controller, nullptr);
  ASSERT_EQ(component->initialize(nullptr), kResultOk);
  ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
  EXPECT_EQ(handler.refs, 2u);  // the instance holds the handler
  ASSERT_EQ(controller->setComponentHandler(&handler), kResultOk);
  EXPECT_EQ(handler.refs, 2u);  // set again: still one reference

  EXPECT_EQ(controller->release(), 2u);
  EXPECT_EQ(component->release(), 1u);
  EXPECT_EQ(component->release(), 0u);  // freed here; AddressSanitizer sees any later use
  EXPECT_EQ(handler.refs, 1u);
}

TEST(Vst3Lifecycle, ProcessBeforeActivationIsRefusedWithSilence) {
  Vst3Module module;
  HostedVst3 host(module);
  ASSERT_TRUE(host.created());
  StereoBlock block(64);
  EXPECT_EQ(host.process(block), kNotInitialized);
  EXPECT_EQ(block.left, std::vector<float>(64, 0.0f));
  EXPECT_EQ(block.right, std::vector<float>(64, 0.0f));
  EXPECT_EQ(host.component->setActive(true), kNotInitialized);  // before initialize
}

TEST(Vst3Lifecycle, RepeatedAndOutOfOrderCallsAreAnsweredSanely) {
  Vst3Module module;
  HostedVst3 host(module);
  ASSERT_TRUE(host.bring_up(48000.0, 512));
  EXPECT_EQ(host.component->setActive(true), kResultOk);  // twice: no change
  ProcessSetup setup{kRealtime, kSample32, 256, 44100.0};
  EXPECT_EQ(host.processor->setupProcessing(setup), kResultFalse);  // only while inactive
  EXPECT_EQ(host.processor->setProcessing(true), kResultOk);

  ASSERT_EQ(host.component->setActive(false), kResultOk);
  setup = {kRealtime, kSample64, 256, 44100.0};
  EXPECT_EQ(host.processor->setupProcessing(setup), kResultFalse);
  EXPECT_EQ(host.processor->setProcessing(true), kNotInitialized);
  StereoBlock block(16);
  EXPECT_EQ(host.process(block), kNotInitialized);

  setup = {kRealtime, kSample32, 256, 44100.0};
  EXPECT_EQ(host.processor->setupProcessing(setup), kResultOk);
  ASSERT_EQ(host.component->setActive(true), kResultOk);
  EXPECT_EQ(host.process(block), kResultOk);

  EXPECT_EQ(host.component->terminate(), kResultOk);
  EXPECT_EQ(host.process(block), kNotInitialized);  // terminate deactivates
  EXPECT_EQ(host.component->terminate(), kResultFalse);
  EXPECT_EQ(host.component->initialize(nullptr), kResultOk);  // the destructor's terminate
}

// A rate outside the range is refused with an invalid-argument result; the
// plug-in then activates and plays at the last rate it took.
TEST(Vst3Lifecycle, SampleRatesOutsideTheRangeAreRefused) {
  Vst3Module module;
  HostedVst3 host(module);
  ASSERT_TRUE(host.bring_up(48000.0, 512));
  ASSERT_EQ(host.component->setActive(false), kResultOk);
  ProcessSetup setup{kRealtime, kSample32, 512, 0.0};
  for (const SampleRateCase& c : kSampleRateCases) {
    setup.sample_rate = c.rate;
    EXPECT_EQ(host.processor->setupProcessing(setup), c.taken ? kResultOk : kInvalidArgument)
        << c.rate;
  }
  setup.sample_rate = 44100.0;
  ASSERT_EQ(host.processor->setupProcessing(setup), kResultOk);
  setup.sample_rate = 1e9;
  EXPECT_EQ(host.processor->setupProcessing(setup), kInvalidArgument);
  ASSERT_EQ(host.component->setActive(true), kResultOk);
  EXPECT_EQ(host.processor->setProcessing(true), kResultOk);
  StereoBlock block(64);
  EXPECT_EQ(host.process(block), kResultOk);
}

}  // namespace
}  // namespace zumbak::testing
