#include "voices/dsp/square_bank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "voice_test_support.h"
#include "voices/dsp/square_bank_fast.h"

namespace zumbak::testing {
namespace {

float below(float x) {
  return std::nextafter(x, -std::numeric_limits<float>::infinity());
}
float above(float x) {
  return std::nextafter(x, std::numeric_limits<float>::infinity());
}
// x moved k floats up (k < 0: down).
float floats_from(float x, int k) {
  for (; k > 0; --k) x = above(x);
  for (; k < 0; ++k) x = below(x);
  return x;
}

// Runs the fast bank (with the fastest kernels this CPU has, whatever the
// plug-in is told to use) in calls of the given lengths (repeated until
// `samples` are done) beside the one-at-a-time bank, and checks every sum bit
// for bit and the phases after every call.
template <std::size_t N>
void expect_same_sums(const SquareBank<N>& start, const std::vector<uint32_t>& calls,
                      uint32_t samples, const char* what) {
  SquareBank<N> scalar = start;
  SquareBankFast<N> fast(start);
  std::vector<float> out;
  uint32_t done = 0;
  for (std::size_t c = 0; done < samples; c = (c + 1) % calls.size()) {
    const uint32_t n = calls[c];
    out.assign(n + 1, 12345.0f);
    fast.sums(out.data(), n, cpu_kernel_set());
    for (uint32_t j = 0; j < n; ++j, ++done)
      ASSERT_TRUE(same_bits(out[j], scalar.sum()))
          << what << ": sample " << done << " (call of " << n << ")";
    ASSERT_EQ(out[n], 12345.0f) << what << ": wrote past the call";
    ASSERT_EQ(fast.phases(), scalar.phases()) << what << ": after sample " << done;
  }
}

constexpr float kMetalHz[6] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};
constexpr float kRates[] = {16000.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};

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

// Phases a few floats either side of the last one whose step stays below a
// whole cycle, and a whole cycle itself: the step that wraps must be the one
// the scalar bank wraps on, including sums that round up to exactly 1 (a
// step of a + 2^-25 from 1 - a - 2^-24 ties halfway below 1).
TEST(SquareBankFast, WrapsOnTheSameSampleAsTheScalarBank) {
  std::vector<float> steps = {1.0f / 1048576.0f + 0x1p-25f,
                              0x1p-8f + 0x1p-25f,
                              0.1f + 0x1p-25f,
                              0.013f,
                              below(0.25f),
                              0.125f,
                              0x1p-20f,
                              0.0625f + 0x1p-24f + 0x1p-25f};
  for (float rate : kRates)
    for (float hz : kMetalHz) steps.push_back(hz / rate);
  for (float dt : steps) {
    const float last_short = below(1.0f - dt);  // within a float or two of the turn
    SquareBank<6> bank{};
    for (int i = 0; i < 5; ++i) bank.phase[i] = floats_from(last_short, i - 2);
    bank.phase[5] = 1.0f;
    bank.dt.fill(dt);
    expect_same_sums(bank, {1, 2, 5, 64}, 400, "around the turn");
    // The same phases one float higher, in a bank of two.
    SquareBank<2> two{};
    two.phase = {floats_from(last_short, 3), floats_from(last_short, -3)};
    two.dt = {dt, dt};
    expect_same_sums(two, {3, 64}, 200, "around the turn, two");
  }
}

// Phases on and a float either side of powers of two, where the spacing of
// the floats (and so the rounding of each step) changes, and of the edges,
// with the steps of every rate from 16 to 192 kHz and the least and largest
// steps taken.
TEST(SquareBankFast, MatchesTheScalarBankAcrossPowersOfTwo) {
  std::vector<float> steps = {0x1p-20f, 3.0e-6f,      1.0f / 3.0f * 0x1p-10f,
                              0.2f,     below(0.25f), 0x1p-7f + 0x1p-25f};
  for (float rate : kRates) steps.push_back(kMetalHz[5] / rate);
  for (float dt : steps) {
    for (int power = 1; power <= 12; ++power) {
      const float edge = std::ldexp(1.0f, -power);
      SquareBank<6> bank{};
      bank.phase = {below(edge), edge, above(edge), below(edge - dt), edge - dt, 0.5f + edge};
      for (float& p : bank.phase) p = std::fmax(p, 0.0f);
      bank.dt = {dt, dt, dt, dt, dt, dt};
      expect_same_sums(bank, {7, 64, 1}, 300, "near a power of two");
    }
  }
}

// Banks of random steps (from the least taken to just below a quarter
// cycle, and the metal oscillators at random rates) from random phases, some
// set right on an edge or a power of two, in calls of random lengths: a long
// run in which every path above is taken many times.
TEST(SquareBankFast, MatchesTheScalarBankOverLongRandomRuns) {
  std::mt19937 rng(2718);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_real_distribution<float> octaves(-20.0f, -2.0f);
  std::uniform_real_distribution<float> rates(16000.0f, 192000.0f);
  std::uniform_int_distribution<uint32_t> length(1, 200);
  const float marks[] = {0.0f, 0.25f, 0.5f, 1.0f, below(0.5f), below(1.0f), 0x1p-6f};
  auto phase = [&] { return unit(rng) < 0.2f ? marks[rng() % std::size(marks)] : unit(rng); };
  for (int round = 0; round < 60; ++round) {
    SquareBank<6> six{};
    const float rate = rates(rng);
    for (int i = 0; i < 6; ++i) {
      six.phase[i] = phase();
      six.dt[i] =
          round % 2 == 0 ? kMetalHz[i] / rate : std::fmin(std::exp2(octaves(rng)), below(0.25f));
    }
    std::vector<uint32_t> calls(9);
    for (uint32_t& n : calls) n = length(rng);
    expect_same_sums(six, calls, 30000, "random six");
    SquareBank<2> two{};
    two.phase = {phase(), phase()};
    two.dt = {std::exp2(octaves(rng)), 800.0f / rate};
    expect_same_sums(two, calls, 10000, "random two");
  }
}

}  // namespace
}  // namespace zumbak::testing
