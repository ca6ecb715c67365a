#include "voices/dsp/timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "voices/dsp/envelope.h"
#include "voices/dsp/glide.h"

namespace zumbak::testing {
namespace {

struct SamplesCase {
  float seconds;
  float rate;
  uint32_t expected;
};

TEST(Samples, RoundsHalvesAwayFromZeroAndSaturates) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const SamplesCase cases[] = {
      {0.125f, 44100.0f, 5513},  // 5512.5: up, although 5512 is even
      {2.5f, 1.0f, 3},           // half to odd
      {3.5f, 1.0f, 4},           // half to even: still up
      {2.49f, 1.0f, 2},
      {0.04f, 48000.0f, 1920},
      {0.4f, 44100.0f, 17640},
      {0.0f, 48000.0f, 0},
      {-0.4f, 1.0f, 0},  // rounds to -0
      {-1.0f, 48000.0f, 0},
      {nan, 48000.0f, 0},
      {-inf, 48000.0f, 0},
      {inf, 48000.0f, 4294967295u},
      {1.0e6f, 48000.0f, 4294967295u},
      {4294967040.0f, 1.0f, 4294967040u},  // the largest float below 2^32
      {4294967296.0f, 1.0f, 4294967295u},
  };
  for (const SamplesCase& c : cases)
    EXPECT_EQ(samples(c.seconds, c.rate), c.expected) << c.seconds << " s at " << c.rate << " Hz";
}

// time_coef(tau) makes an envelope or a glide cover 1 - 1/e of its distance
// in tau seconds.
TEST(TimeCoef, FallsToOneOverEInTau) {
  struct Case {
    float tau;
    float rate;
  };
  const Case cases[] = {
      {0.006f, 48000.0f}, {0.04f, 44100.0f}, {0.0007f, 96000.0f}, {0.5f, 16000.0f}};
  for (const Case& c : cases) {
    Envelope env{1.0f, 0.0f, time_coef(c.tau, c.rate)};
    const uint32_t n = samples(c.tau, c.rate);
    for (uint32_t i = 0; i < n; ++i) env.next();
    EXPECT_NEAR(env.value, std::exp(-1.0f), 0.0025f) << c.tau << " s at " << c.rate << " Hz";

    Envelope rising{0.0f, 2.0f, time_coef(c.tau, c.rate)};
    for (uint32_t i = 0; i < n; ++i) rising.next();
    EXPECT_NEAR(rising.value, 2.0f * (1.0f - std::exp(-1.0f)), 0.005f);
  }
}

TEST(TimeCoef, IsTheExactCoefficientOfOneSample) {
  // One sample of a 1 / rate time constant covers 1 - 1/e.
  EXPECT_NEAR(time_coef(1.0f / 48000.0f, 48000.0f), 1.0f - std::exp(-1.0f), 1e-6f);
  // 1 - exp(x) in single precision keeps the absolute error of exp near 1.
  EXPECT_NEAR(time_coef(0.006f, 48000.0f), 1.0 - std::exp(-1.0 / 288.0), 1e-7);
  EXPECT_EQ(time_coef(0.0f, 48000.0f), 1.0f);  // no time at all: straight to the target
}

TEST(Envelope, UsesTheValueBeforeTheStep) {
  Envelope env{0.5f, 0.0f, 0.25f};
  EXPECT_EQ(env.next(), 0.5f);
  EXPECT_EQ(env.value, 0.375f);
  EXPECT_FALSE(env.settled());
  EXPECT_TRUE((Envelope{0.0000009f, 0.0f, 0.1f}.settled()));
  EXPECT_TRUE((Envelope{-0.0000009f, 0.0f, 0.1f}.settled()));
  EXPECT_FALSE((Envelope{0.0f, 0.18f, 0.1f}.settled()));  // still heading somewhere
  EXPECT_FALSE((Envelope{0.000001f, 0.0f, 0.1f}.settled()));
}

// The bass drum's glide: 104 Hz toward 52 Hz with 6 ms gives 52 + 52/e after
// 6 ms. In single precision it comes to rest a few ulps above 52, where a
// step no longer moves it.
TEST(Glide, ReachesTheOneOverEPointAndNeverTheTarget) {
  Glide glide{104.0f, 52.0f, time_coef(0.006f, 48000.0f)};
  EXPECT_EQ(glide.next(), 104.0f);
  for (int i = 1; i < 288; ++i) glide.next();
  EXPECT_NEAR(glide.hz, 52.0f + 52.0f / std::exp(1.0f), 0.1f);
  EXPECT_NEAR(glide.hz, 71.1f, 0.05f);
  for (int i = 0; i < 48000; ++i) glide.next();
  EXPECT_GE(glide.hz, 52.0f);
  EXPECT_NEAR(glide.hz, 52.0f, 1e-3f);
}

}  // namespace
}  // namespace zumbak::testing
