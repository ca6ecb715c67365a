#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "voice_test_support.h"
#include "voices/square_bank.h"
#include "voices/square_bank_fast.h"

namespace zumbak {
namespace {

float below(float x) { return std::nextafter(x, -std::numeric_limits<float>::infinity()); }
float above(float x) { return std::nextafter(x, std::numeric_limits<float>::infinity()); }

// Runs the fast bank in calls of the given lengths (repeated until `samples`
// are done) beside the one-at-a-time bank, and checks every sum bit for bit
// and the phases after every call.
template <std::size_t N>
void expect_same_sums(const SquareBank<N>& start, const std::vector<uint32_t>& calls, uint32_t samples,
                      const char* what) {
  SquareBank<N> scalar = start;
  SquareBankFast<N> fast(start);
  std::vector<float> out;
  uint32_t done = 0;
  for (std::size_t c = 0; done < samples; c = (c + 1) % calls.size()) {
    const uint32_t n = calls[c];
    out.assign(n + 1, 12345.0f);
    fast.sums(out.data(), n);
    for (uint32_t j = 0; j < n; ++j, ++done)
      ASSERT_TRUE(test::same_bits(out[j], scalar.sum())) << what << ": sample " << done << " (call of " << n << ")";
    ASSERT_EQ(out[n], 12345.0f) << what << ": wrote past the call";
    ASSERT_EQ(fast.phases(), scalar.phases()) << what << ": after sample " << done;
  }
}

constexpr float kMetalHz[6] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
constexpr float kRates[] = {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};

// The cymbal's and hi-hats' six squares and the cow bell's two, from random
// phases, at every rate and in calls of odd and whole-chunk lengths.
TEST(SquareBankFast, MatchesTheScalarBankFromRandomPhases) {
  std::mt19937 rng(41);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const std::vector<uint32_t> calls = {1, 3, 64, 17, 64, 64, 5, 200};
  for (float rate : kRates) {
    for (int round = 0; round < 6; ++round) {
      SquareBank<6> six{};
      for (int i = 0; i < 6; ++i) {
        six.phase[i] = unit(rng);
        six.dt[i] = kMetalHz[i] / rate;
      }
      expect_same_sums(six, calls, 12000, "six");
      SquareBank<2> two{};
      two.phase = {unit(rng), unit(rng)};
      two.dt = {540.0f / rate, 800.0f / rate};
      expect_same_sums(two, calls, 12000, "two");
    }
  }
}

// Phases right on an edge or a float away from one, where a PolyBLEP term
// starts, ends or changes side, and where p + 1/2 rounds up to a whole cycle.
TEST(SquareBankFast, MatchesTheScalarBankAtTheEdges) {
  const float dt = 800.0f / 48000.0f;
  const float starts[][6] = {
      {0.0f, 0.5f, 1.0f, below(0.5f), below(1.0f), above(0.0f)},
      {dt, below(dt), 1.0f - dt, above(1.0f - dt), 0.5f + dt, 0.5f - dt},
      {below(0.5f), below(0.5f), 0.5f, 0.5f, below(1.0f), 0.0f},
      {0.25f, 0.75f, above(0.5f), 0.5f - 0.5f * dt, 1.0f - 0.5f * dt, 0.5f * dt},
  };
  for (float rate : kRates) {
    for (const auto& start : starts) {
      SquareBank<6> six{};
      for (int i = 0; i < 6; ++i) {
        six.phase[i] = start[i];
        six.dt[i] = kMetalHz[i] / rate;
      }
      expect_same_sums(six, {1, 3, 64}, 3000, "six at the edges");
      SquareBank<2> two{};
      two.phase = {start[0], start[1]};
      two.dt = {540.0f / rate, 800.0f / rate};
      expect_same_sums(two, {64, 1, 3}, 3000, "two at the edges");
    }
  }
  // Equal steps keep the oscillators on their edges together.
  SquareBank<6> together{};
  together.phase = {0.0f, 0.5f, 0.0f, 0.5f, below(1.0f), below(0.5f)};
  together.dt.fill(0.0125f);
  expect_same_sums(together, {64, 3}, 3000, "steps in step");
}

// Banks the fast passes do not take (steps of a quarter cycle or more, an
// oscillator at rest, phases outside a cycle, steps too small to leave 1 -
// dt below 1) still give the scalar sums.
TEST(SquareBankFast, MatchesTheScalarBankForAnyStep) {
  SquareBank<6> odd{};
  odd.phase = {0.0f, 0.5f, 1.0f, above(0.0f), below(0.5f), below(1.0f)};
  odd.dt = {0.0f, 0.013f, 0.3f, 0.0001f, 0.49f, 0.00731f};
  expect_same_sums(odd, {1, 3, 64}, 3000, "any step");
  // Steps up to just below a quarter cycle, and down to the least taken
  // whole (a millionth of a cycle), where 1 - dt is a float away from 1.
  SquareBank<6> wide{};
  wide.phase = {0.1f, below(0.5f), 0.9f, 0.0f, below(1.0f), 0.3f};
  wide.dt = {below(0.25f), 0.2f, 0.1234f, 0.0625f, 0.24f, 0.05f};
  expect_same_sums(wide, {1, 3, 64}, 3000, "wide steps");
  SquareBank<2> least{};
  least.phase = {below(1.0f), below(0.5f)};
  least.dt = {1.0f / 1048576.0f, 1.0f / 524288.0f};
  expect_same_sums(least, {64}, 3000, "least steps");
  SquareBank<6> still{};
  still.phase = {0.0f, 0.5f, 0.2f, 0.7f, below(0.5f), below(1.0f)};
  still.dt = {0.0f, 0.0f, 0.013f, 0.0f, 0.02f, 0.0f};
  expect_same_sums(still, {64, 3}, 3000, "at rest");
  SquareBank<2> outside{};
  outside.phase = {1.75f, -0.25f};
  outside.dt = {0.01f, 0.02f};
  expect_same_sums(outside, {3, 64}, 500, "outside a cycle");
  SquareBank<2> tiny{};
  tiny.phase = {below(1.0f), 0.0f};
  tiny.dt = {1.0e-8f, 3.0e-7f};
  expect_same_sums(tiny, {64}, 500, "tiny steps");
}

}  // namespace
}  // namespace zumbak
