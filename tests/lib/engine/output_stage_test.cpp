// Master gain glide and the output limiter, fed with chosen voice sums.

#include "lib/engine/output_stage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace zumbak::testing {
namespace {

OutputStage stage(float master_gain, float master, float rate = 48000.0f) {
  return OutputStage{master_gain, 0.0f, master, mix_coefficients(rate)};
}

struct SteadyCase {
  float sum;
  float expected;
};

TEST(OutputStage, SteadySumsAreLimitedAboveMinusOneDecibel) {
  const float over2 = 20.0f * std::log10(2.0f) + 1.0f;
  const SteadyCase cases[] = {
      {0.5f, 0.5f},  // over -5.02 dB: untouched
      {-0.5f, -0.5f},
      {1.0f, std::pow(10.0f, -0.95f / 20.0f)},                 // over 1 dB
      {2.0f, 2.0f * std::pow(10.0f, -0.95f * over2 / 20.0f)},  // a little below 1
      {-2.0f, -2.0f * std::pow(10.0f, -0.95f * over2 / 20.0f)},
      {10.0f, 1.0f},  // just above 1: clipped
      {-10.0f, -1.0f},
  };
  for (const SteadyCase& c : cases) {
    OutputStage s = stage(1.0f, 1.0f);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(s.process(c.sum), c.expected) << c.sum << " at " << i;
  }
  EXPECT_LT(2.0f * std::pow(10.0f, -0.95f * over2 / 20.0f), 1.0f);
  EXPECT_GT(10.0f * std::pow(10.0f, -0.95f * (20.0f + 1.0f) / 20.0f), 1.0f);
}

TEST(OutputStage, SilenceGivesExactZerosAndThePeakFallsToZero) {
  OutputStage s = stage(0.8f, 0.8f);
  s.peak = 0.5f;
  float previous = s.peak;
  int samples = 0;
  while (s.peak != 0.0f) {
    const float y = s.process(0.0f);
    ASSERT_EQ(std::bit_cast<uint32_t>(y), 0u) << "exactly +0.0";
    ASSERT_LT(s.peak, previous);
    ASSERT_TRUE(s.peak == 0.0f || s.peak >= kPeakFloor) << "set to 0 once below 0.000001";
    previous = s.peak;
    ASSERT_LT(++samples, 48000);
  }
  // ln(0.5 / 0.000001) x 50 ms, about 0.656 s.
  EXPECT_NEAR(samples, 0.656 * 48000, 100);
}

TEST(OutputStage, LimiterReleasesWithTheFiftyMillisecondFollower) {
  OutputStage s = stage(1.0f, 1.0f);
  EXPECT_LT(s.process(4.0f), 1.0f + 1e-6f);
  // Quiet material right after the click is turned down until the follower
  // has fallen back through -1 dBFS: 0.1 + 3.9 x e^(-t / 50 ms) = 10^(-1/20).
  int reduced = 0;
  while (s.process(0.1f) < 0.1f) ++reduced;
  const double t = 0.05 * std::log(3.9 / (std::pow(10.0, -0.05) - 0.1));
  EXPECT_NEAR(reduced, t * 48000, 48);
}

TEST(OutputStage, MasterGainGlidesWithATenMillisecondTimeConstant) {
  OutputStage s = stage(0.8f, 1.0f);
  s.process(0.5f);
  EXPECT_GT(s.master_gain, 0.8f);
  EXPECT_LT(s.master_gain, 0.801f);
  for (int i = 1; i < 480; ++i) s.process(0.5f);
  EXPECT_NEAR(s.master_gain, 1.0 - 0.2 / std::exp(1.0), 1e-4);
}

TEST(OutputStage, MasterGainSnapsOntoZero) {
  OutputStage s = stage(0.8f, 0.0f);
  int samples = 0;
  while (s.master_gain != 0.0f) {
    s.process(0.5f);
    ASSERT_LT(++samples, 48000);
  }
  EXPECT_NEAR(samples, 6500, 100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(s.process(0.5f), 0.0f);
}

TEST(OutputStage, MasterGlideStallsShortOfTargetsAwayFromZero) {
  // Each step becomes smaller than the float resolution about 1.4e-5 short
  // of the target, before the 0.000001 snap can apply.
  for (float target : {1.0f, 0.5f}) {
    OutputStage s = stage(0.8f, target);
    float previous = s.master_gain;
    int last_change = 0;
    for (int i = 1; i <= 20000; ++i) {
      s.process(0.1f);
      if (s.master_gain != previous) last_change = i;
      previous = s.master_gain;
    }
    EXPECT_NEAR(std::fabs(target - s.master_gain), 1.4e-5, 0.2e-5) << target;
    EXPECT_NEAR(last_change, 4500, 700) << target;
    EXPECT_NE(s.master_gain, target);
  }
}

TEST(OutputStage, LimiterLeavesEveryPeakBelowTheQuietMarkAlone) {
  // The mixing stage skips the logarithm below kLimiterQuiet. Every float
  // peak from 0.5 up to the mark gives the limiter's own figure 1 exactly;
  // below 0.5 the logarithm lies more than 0.25 under the last figure that
  // would still pass, far beyond any rounding, which a sparse walk confirms.
  const uint32_t half = std::bit_cast<uint32_t>(0.5f);
  const uint32_t end = std::bit_cast<uint32_t>(kLimiterQuiet);
  for (uint32_t bits = half; bits < end; ++bits) {
    const float peak = std::bit_cast<float>(bits);
    if (limiter_gain(peak) != 1.0f) FAIL() << "peak " << peak;
  }
  for (uint32_t bits = 0; bits < half; bits += 997) {
    const float peak = std::bit_cast<float>(bits);
    if (limiter_gain(peak) != 1.0f) FAIL() << "peak " << peak;
  }
  EXPECT_LT(limiter_gain(0.8913f), 1.0f);
}

TEST(OutputStage, NotANumberNeitherReachesTheHostNorDisablesTheLimiter) {
  OutputStage s = stage(1.0f, 1.0f);
  s.process(2.0f);
  const float peak = s.peak;
  EXPECT_EQ(s.process(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_LE(s.peak, peak);
  EXPECT_LT(s.process(2.0f), 1.0f) << "the limiter still works";
}

// A run of sums that takes the stage through each of its paths: quiet
// passages, steady and clicking overshoots, a held infinity and
// not-a-number, and a fall back through the quiet mark.
std::vector<float> busy_sums() {
  std::vector<float> sums;
  for (int i = 0; i < 3000; ++i) {
    const float t = static_cast<float>(i);
    float v = 0.3f * std::sin(0.05f * t);
    if (i >= 400 && i < 1400) v *= 1.0f + 0.01f * static_cast<float>(i - 400);  // up to +20 dB
    if (i % 97 == 0) v = 12.0f;                                                 // clicks
    if (i == 1500) v = std::numeric_limits<float>::infinity();
    if (i == 1501 || i == 1800) v = std::numeric_limits<float>::quiet_NaN();
    if (i == 2000) v = -std::numeric_limits<float>::max();
    sums.push_back(v);
  }
  return sums;
}

TEST(OutputStage, RunsGiveTheSamplesOfTheSampleBySampleStage) {
  const std::vector<float> sums = busy_sums();
  struct Case {
    float master_gain;
    float master;
    uint32_t run;  // samples per process_run call
  };
  const Case cases[] = {{1.0f, 1.0f, 1},   {1.0f, 1.0f, 7},    {0.8f, 1.0f, 256},
                        {0.8f, 0.3f, 300}, {1.0f, 0.0f, 4096}, {0.5f, 1.0f, 61}};
  for (const Case& c : cases) {
    OutputStage reference = stage(c.master_gain, c.master);
    OutputStage runs = stage(c.master_gain, c.master);
    std::vector<float> out(sums.size());
    for (size_t i = 0; i < sums.size(); i += c.run) {
      runs.process_run(sums.data() + i, out.data() + i,
                       static_cast<uint32_t>(std::min<size_t>(c.run, sums.size() - i)));
    }
    for (size_t i = 0; i < sums.size(); ++i) {
      const float expected = reference.process(sums[i]);
      ASSERT_EQ(std::bit_cast<uint32_t>(out[i]), std::bit_cast<uint32_t>(expected))
          << "sample " << i << ", runs of " << c.run << ", master " << c.master;
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(runs.peak), std::bit_cast<uint32_t>(reference.peak));
    EXPECT_EQ(std::bit_cast<uint32_t>(runs.master_gain),
              std::bit_cast<uint32_t>(reference.master_gain));
  }
}

TEST(OutputStage, CoefficientsFollowTheSampleRate) {
  for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
    const MixCoefficients c = mix_coefficients(rate);
    EXPECT_EQ(c.gain, 1.0f - std::exp(-1.0f / (0.01f * rate)));
    EXPECT_EQ(c.peak, 1.0f - std::exp(-1.0f / (0.05f * rate)));
  }
}

}  // namespace
}  // namespace zumbak::testing
