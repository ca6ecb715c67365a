// The limiter's run-at-a-time gain against the C library, value by value.
//
// The sampled tests walk the whole input range with a prime stride. The
// DISABLED_ ones walk every float and take minutes; run them by hand after
// touching the copy of the library's arithmetic:
//   zumbak_lib_tests --gtest_also_run_disabled_tests --gtest_filter='LimiterGainEvery*'

#include "lib/engine/limiter_gain.h"

#include <gnu/libc-version.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "voices/dsp/kernels.h"

namespace zumbak::testing {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kMax = std::numeric_limits<float>::max();

enum class Function { log10, exp10, gain };

// Bits of the inputs each function is checked on: log10 on every finite
// float from the quiet mark up (the follower values that reach it), powf(10, y)
// on every y in [-40, 0) (the limiter asks for -0.95 over / 20 with over
// positive and at most 20 log10(largest float) + 1, so y > -36.7), the gain
// on every peak from the mark up, infinity included.
struct Range {
  uint32_t first;
  uint32_t last;
};

Range range_of(Function f) {
  switch (f) {
    case Function::log10:
      return {std::bit_cast<uint32_t>(kLimiterQuiet), 0x7f7fffffu};
    case Function::exp10:
      return {0x80000001u, std::bit_cast<uint32_t>(-40.0f)};
    case Function::gain:
      return {std::bit_cast<uint32_t>(kLimiterQuiet), 0x7f800000u};
  }
  return {1, 0};
}

void run(Function f, LimiterPath path, const float* in, float* out, uint32_t n) {
  switch (f) {
    case Function::log10:
      return limiter_log10_run(path, in, out, n);
    case Function::exp10:
      return limiter_exp10_run(path, in, out, n);
    case Function::gain:
      return limiter_gains(path, in, out, n);
  }
}

// Every stride-th float of the function's range through the given copy and
// through the library; the number of disagreements (the first few are
// reported).
uint64_t disagreements(Function f, LimiterPath path, uint32_t stride) {
  constexpr uint32_t kBatch = 4096;
  std::vector<float> in(kBatch), ours(kBatch), theirs(kBatch);
  const Range r = range_of(f);
  uint64_t bad = 0;
  for (uint64_t bits = r.first; bits <= r.last;) {
    uint32_t m = 0;
    for (; m < kBatch && bits <= r.last; ++m, bits += stride) {
      in[m] = std::bit_cast<float>(static_cast<uint32_t>(bits));
    }
    run(f, path, in.data(), ours.data(), m);
    run(f, LimiterPath::library, in.data(), theirs.data(), m);
    for (uint32_t j = 0; j < m; ++j) {
      if (std::bit_cast<uint32_t>(ours[j]) == std::bit_cast<uint32_t>(theirs[j])) continue;
      if (++bad <= 5) {
        ADD_FAILURE() << "input " << std::hexfloat << in[j] << ": ours " << ours[j] << ", library "
                      << theirs[j];
      }
    }
  }
  return bad;
}

TEST(LimiterGain, TheCopyIsChosenWhereTheLibraryIsTheOneCopied) {
  if (!c_library_is_the_one_copied()) GTEST_SKIP() << "C library " << gnu_get_libc_version();
  EXPECT_NE(limiter_path(), LimiterPath::library);
  EXPECT_EQ(limiter_path_for(KernelSet::portable), LimiterPath::plain);
}

// Whether `path` gives the library's floats on the n inputs input(j).
template <typename Input>
bool same_as_library(Function f, LimiterPath path, uint32_t n, Input input) {
  std::vector<float> in(n), ours(n), theirs(n);
  for (uint32_t j = 0; j < n; ++j) in[j] = input(j);
  run(f, path, in.data(), ours.data(), n);
  run(f, LimiterPath::library, in.data(), theirs.data(), n);
  return std::memcmp(ours.data(), theirs.data(), n * sizeof(float)) == 0;
}

TEST(LimiterGain, EachCopyThisCpuRunsAgreesWithTheLibraryOnTheEdgesAndAWalk) {
  // The edges of the reference's paths (the quiet mark, the threshold,
  // powers of two, where the logarithm's reduction gives exactly 1, the
  // largest float), peaks evenly spread over the floats from the quiet mark
  // to 16, a geometric walk on to the largest float, and powers from -36.7
  // to 0. Another library (a newer glibc's log10f is correctly rounded, for
  // one) differs on a good share of these.
  if (!c_library_is_the_one_copied()) GTEST_SKIP() << "C library " << gnu_get_libc_version();
  constexpr float kEdges[] = {0.89f, 0.8912509f, 0.8912510f, 1.0f, 1.0000001f,
                              2.0f,  10.0f,      1e30f,      kMax};
  constexpr uint32_t kEdgeCount = static_cast<uint32_t>(std::size(kEdges));
  constexpr uint32_t kEven = 3072;
  constexpr uint32_t kWalk = 1024;
  constexpr uint32_t kPeaks = kEdgeCount + kEven + kWalk;
  const uint32_t from = std::bit_cast<uint32_t>(kLimiterQuiet);
  const uint32_t even_step = (std::bit_cast<uint32_t>(16.0f) - from) / kEven;
  const auto peak = [&](uint32_t j) {
    if (j < kEdgeCount) return kEdges[j];
    j -= kEdgeCount;
    if (j < kEven) return std::bit_cast<float>(from + even_step * j);
    const double t = (j - kEven) / (kWalk - 1.0);
    return static_cast<float>(std::fmin(16.0 * std::pow(kMax / 16.0, t), kMax));
  };
  constexpr uint32_t kPowers = 2048;
  const auto power = [](uint32_t j) { return static_cast<float>(-36.7 * (j + 0.5) / kPowers); };

  std::vector<LimiterPath> copies = {LimiterPath::plain};
  if (cpu_kernel_set() == KernelSet::avx2) copies.push_back(LimiterPath::fused);
  for (LimiterPath path : copies) {
    SCOPED_TRACE(static_cast<int>(path));
    EXPECT_TRUE(same_as_library(Function::gain, path, kPeaks, peak));
    EXPECT_TRUE(same_as_library(Function::log10, path, kPeaks, peak));
    EXPECT_TRUE(same_as_library(Function::exp10, path, kPowers, power));
  }
}

TEST(LimiterGain, ChosenCopyAgreesWithTheLibraryOnASampleOfEachRange) {
  // About a million values per range.
  for (Function f : {Function::log10, Function::exp10, Function::gain}) {
    EXPECT_EQ(disagreements(f, limiter_path(), 1021), 0u) << static_cast<int>(f);
  }
}

TEST(LimiterGain, RunsMatchTheReferenceInEveryLaneAndAtEveryLength) {
  // Peaks at and around the edges of each path of the reference, in an order
  // that puts each of them in every lane position of a vector.
  const float edges[] = {0.0f,          kPeakFloor, 0.5f,       0.8899999f,
                         kLimiterQuiet, 0.8912509f, 0.8912510f, 1.0f,
                         1.0000001f,    2.0f,       4.0f,       10.0f,
                         1e30f,         kNaN,       kInf,       std::numeric_limits<float>::max(),
                         0.9999999f,    3.3f};
  std::vector<float> peaks;
  for (int shift = 0; shift < 9; ++shift) {
    for (size_t j = 0; j < std::size(edges); ++j)
      peaks.push_back(edges[(j + shift) % std::size(edges)]);
  }
  std::vector<float> gains(peaks.size());
  for (uint32_t n = 0; n <= peaks.size(); n += (n < 40 ? 1 : 23)) {
    std::fill(gains.begin(), gains.end(), -7.0f);
    limiter_gains(limiter_path(), peaks.data(), gains.data(), n);
    for (uint32_t j = 0; j < peaks.size(); ++j) {
      const float expected = j >= n                      ? -7.0f
                             : peaks[j] >= kLimiterQuiet ? limiter_gain(peaks[j])
                                                         : 1.0f;
      ASSERT_EQ(std::bit_cast<uint32_t>(gains[j]), std::bit_cast<uint32_t>(expected))
          << "peak " << peaks[j] << " at " << j << " of " << n;
    }
  }
  // The reference's own answers at the special peaks.
  EXPECT_EQ(limiter_gain(kInf), 0.0f);
  EXPECT_EQ(limiter_gain(kNaN), 1.0f);
  EXPECT_EQ(limiter_gain(1.0f), std::pow(10.0f, -0.95f / 20.0f));
}

class LimiterGainEveryFloat : public ::testing::TestWithParam<Function> {};

TEST_P(LimiterGainEveryFloat, DISABLED_ChosenCopyAgreesWithTheLibrary) {
  EXPECT_EQ(disagreements(GetParam(), limiter_path(), 1), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ranges, LimiterGainEveryFloat,
                         ::testing::Values(Function::log10, Function::exp10, Function::gain));

}  // namespace
}  // namespace zumbak::testing
