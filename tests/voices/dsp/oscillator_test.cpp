#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "voice_test_support.h"
#include "voices/dsp/float_math.h"
#include "voices/dsp/glide.h"
#include "voices/dsp/sine.h"
#include "voices/dsp/square_bank.h"

namespace zumbak::testing {
namespace {

float next_float_up(float x) {
  return std::nextafter(x, std::numeric_limits<float>::infinity());
}

// sin_f and cos_f are the correctly rounded single-precision sine and cosine
// over a full cycle (checked here on a dense sample; the whole range was
// checked exhaustively once), and the batch gives the scalar results.
TEST(FloatMath, SineAndCosineAreCorrectlyRounded) {
  uint32_t first;
  uint32_t last;
  const float lo = 0.0f;
  const float hi = 6.2831855f;
  std::memcpy(&first, &lo, 4);
  std::memcpy(&last, &hi, 4);
  uint32_t wrong = 0;
  for (uint32_t bits = first; bits <= last; bits += 251) {
    float x;
    std::memcpy(&x, &bits, 4);
    wrong += sin_f(x) != static_cast<float>(std::sin(static_cast<double>(x)));
    wrong += cos_f(x) != static_cast<float>(std::cos(static_cast<double>(x)));
  }
  EXPECT_EQ(wrong, 0u);
  const float others[] = {-1.0f,    -6.0f,    -1.0e-30f, 1.0e-30f, 100.0f,
                          32767.0f, 40000.0f, -1.0e6f,   1.0e20f};
  for (float x : others) {
    EXPECT_EQ(sin_f(x), static_cast<float>(std::sin(static_cast<double>(x)))) << x;
    EXPECT_EQ(cos_f(x), static_cast<float>(std::cos(static_cast<double>(x)))) << x;
  }
  EXPECT_EQ(sin_f(kTwoPi * 0.25f), 1.0f);
  EXPECT_EQ(sin_f(0.0f), 0.0f);
  EXPECT_TRUE(std::isnan(sin_f(std::numeric_limits<float>::quiet_NaN())));
}

// Every batch kernel the processor can run (not only the one sin_f_batch
// picks) gives sin_f's results bit for bit: on a dense sweep of the cycle,
// at its ends and around pi, for every block length up to two vectors and
// past, and for arguments outside the cycle, which take sin_f's own paths.
// (tools/sine_check compares every float of the cycle.)
TEST(FloatMath, EveryBatchKernelMatchesTheScalarSine) {
  const float pi = 3.14159274f;
  std::vector<float> sweep;
  for (uint32_t bits = 0; bits <= 0x40C90FDBu; bits += 997) {
    float x;
    std::memcpy(&x, &bits, 4);
    sweep.push_back(x);
  }
  for (float edge : {0.0f, std::numeric_limits<float>::denorm_min(), 1.0e-30f, kTwoPi, pi,
                     1.5707964f, 4.712389f}) {
    float up = edge;
    float down = edge;
    for (int k = 0; k < 8; ++k, up = next_float_up(up)) sweep.push_back(up);
    for (int k = 0; k < 8; ++k) sweep.push_back(down = std::nextafter(down, 0.0f));
  }

  std::mt19937 rng(3);
  std::uniform_real_distribution<float> cycle(0.0f, 6.2831855f);
  std::vector<std::vector<float>> blocks;
  for (int round = 0; round < 200; ++round) {
    std::vector<float> x(1 + round % 20);
    for (float& v : x) v = cycle(rng);
    if (round % 5 == 0) x.back() = -x.back();
    if (round % 7 == 0) x.front() = 50000.0f + x.front();
    if (round % 11 == 0) x[x.size() / 2] = next_float_up(kTwoPi);
    if (round % 13 == 0) x[x.size() / 2] = -0.0f;
    if (round % 17 == 0) x.back() = std::numeric_limits<float>::infinity();
    blocks.push_back(x);
  }
  blocks.push_back(sweep);

  const auto kernels = float_math_detail::sine_batch_kernels();
  ASSERT_FALSE(kernels.empty());
  for (const auto& kernel : kernels) {
    for (const std::vector<float>& x : blocks) {
      std::vector<float> out(x.size());
      kernel.run(x.data(), out.data(), static_cast<uint32_t>(x.size()));
      for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_TRUE(same_bits(out[i], sin_f(x[i]))) << kernel.name << " at " << x[i];
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    float out = 0.0f;
    kernel.run(&nan, &out, 1);
    EXPECT_TRUE(std::isnan(out)) << kernel.name;
  }
  // sin_f_batch itself with each kernel set, with a block whose length is no
  // multiple of a vector.
  for (KernelSet set : {KernelSet::portable, cpu_kernel_set()}) {
    std::vector<float> out(sweep.size());
    sin_f_batch(set, sweep.data(), out.data(), static_cast<uint32_t>(sweep.size()));
    for (std::size_t i = 0; i < sweep.size(); ++i)
      ASSERT_TRUE(same_bits(out[i], sin_f(sweep[i]))) << kernel_set_name(set) << " at " << sweep[i];
  }
}

TEST(FloatMath, ExpAndPowRoundTheExactValue) {
  EXPECT_EQ(exp_f(0.0f), 1.0f);
  EXPECT_EQ(exp_f(-1.0f), static_cast<float>(std::exp(-1.0)));
  EXPECT_EQ(pow_f(2.0f, 1.0f), 2.0f);
  EXPECT_EQ(pow_f(2.0f, 2.0f), 4.0f);
  EXPECT_EQ(pow_f(3.5f, 0.5f), static_cast<float>(std::sqrt(3.5)));
  EXPECT_EQ(pow_f(2.0f, -0.2f), static_cast<float>(std::pow(2.0, static_cast<double>(-0.2f))));
}

}  // namespace
}  // namespace zumbak::testing
