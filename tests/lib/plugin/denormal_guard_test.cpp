// Flush-to-zero around the audio path, and the caller's mode afterwards.

#include "lib/plugin/denormal_guard.h"

#include <gtest/gtest.h>

#include <limits>

#include "lib/plugin/plugin.h"
#include "support/queue_fixture.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>

namespace zumbak::testing {
namespace {

// The floating-point mode: MXCSR without its sticky exception flags.
unsigned mode() {
  return _mm_getcsr() & ~0x3Fu;
}

// Survives the optimiser: a denormal product computed at run time.
float tiny_product(float a, float b) {
  volatile float x = a;
  volatile float y = b;
  return x * y;
}

TEST(DenormalGuard, FlushesWhileHeldAndRestoresTheCallersMode) {
  const unsigned before = mode();
  const float small = std::numeric_limits<float>::min();
  EXPECT_NE(tiny_product(small, 0.5f), 0.0f) << "denormals exist outside the guard";
  {
    DenormalGuard guard;
    EXPECT_EQ(tiny_product(small, 0.5f), 0.0f);
    EXPECT_EQ(tiny_product(std::numeric_limits<float>::denorm_min(), 1.0f), 0.0f)
        << "denormal inputs read as zero";
  }
  EXPECT_EQ(mode(), before);
}

TEST(DenormalGuard, ProcessAndResetLeaveTheHostsModeAlone) {
  Plugin plugin;
  const unsigned before = mode();
  float left[64], right[64];
  float* channels[] = {left, right};
  VectorQueue queue;
  plugin.process(channels, 2, 64, Transport{}, queue);
  plugin.reset();
  EXPECT_EQ(mode(), before);
}

}  // namespace
}  // namespace zumbak::testing
#endif
