// sine-check: compares every batch sine kernel this processor can run with
// the scalar sin_f, bit for bit, over every float from +0 to 6.2831855 (the
// oscillators' whole argument range, about 1.1e9 values), and times the
// kernels on blocks of 64 and 256 phases.
//
//   sine-check           exhaustive comparison (two threads), then timing
//   sine-check --time    timing only
//
// Built with the tools, run by hand after any change to the sine kernels.

#include <x86intrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "voices/dsp/float_math.h"

namespace {

using zumbak::float_math_detail::SineBatchKernel;

// Bit patterns of non-negative floats rise in the same order as their values, so counting from 0
// up to this one visits every float in the range once.
constexpr uint32_t kLastBits = 0x40C90FDBu;  // 6.2831855f
// Size of the work arrays, so no entry of kLengths may exceed it.
constexpr uint32_t kBlock = 256;

float from_bits(uint32_t bits) {
  float x;
  std::memcpy(&x, &bits, 4);
  return x;
}

uint32_t to_bits(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, 4);
  return bits;
}

// One per kernel, shared by both checking threads, hence the atomics. first_wrong_bits starts
// above every pattern tested, so the first mismatch always replaces it.
struct Tally {
  std::atomic<uint64_t> checked{0};
  std::atomic<uint64_t> wrong{0};
  std::atomic<uint32_t> first_wrong_bits{0xFFFFFFFFu};
};

// Blocks of varying length, so that every kernel's partial last vector is
// exercised too.
constexpr std::array<uint32_t, 5> kLengths = {256, 251, 64, 62, 3};

// Tests the bit patterns from begin up to but not including end. Each block's reference is
// computed once and then held against every kernel.
void check_range(std::span<const SineBatchKernel> kernels, std::vector<Tally>& tallies,
                 uint64_t begin, uint64_t end) {
  std::array<float, kBlock> x;
  std::array<float, kBlock> reference;
  std::array<float, kBlock> out;
  uint32_t turn = 0;
  for (uint64_t bits = begin; bits < end;) {
    // Cycles through the lengths and cuts the last block at end, so no pattern is skipped or
    // counted twice.
    const auto n =
        static_cast<uint32_t>(std::min<uint64_t>(kLengths[turn++ % kLengths.size()], end - bits));
    for (uint32_t i = 0; i < n; ++i) {
      x[i] = from_bits(static_cast<uint32_t>(bits + i));
      reference[i] = zumbak::sin_f(x[i]);
    }
    for (std::size_t k = 0; k < kernels.size(); ++k) {
      kernels[k].run(x.data(), out.data(), n);
      uint64_t wrong = 0;
      for (uint32_t i = 0; i < n; ++i) {
        // Comparing bits rather than values also tells -0 from +0.
        if (to_bits(out[i]) != to_bits(reference[i])) {
          ++wrong;
          uint32_t seen = tallies[k].first_wrong_bits.load();
          // Lowers the shared minimum. A failed exchange reloads seen, so the loop stops once this
          // pattern is stored or the other thread has put in one at least as low.
          while (to_bits(x[i]) < seen &&
                 !tallies[k].first_wrong_bits.compare_exchange_weak(seen, to_bits(x[i]))) {
          }
        }
      }
      tallies[k].checked += n;
      // Added once per block, so that the threads seldom contend for the counter.
      tallies[k].wrong += wrong;
    }
    bits += n;
  }
}

// Arguments outside the fast range take sin_f's own paths.
uint64_t check_outside(const SineBatchKernel& kernel) {
  std::vector<float> x = {-0.0f,
                          -1.0e-30f,
                          -1.0f,
                          -6.2831855f,
                          6.2831860f,
                          7.0f,
                          100.0f,
                          32767.0f,
                          40000.0f,
                          1.0e20f,
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::denorm_min()};
  // The fixed seed repeats the same arguments on each run. Random patterns also fall inside the
  // fast range, so a single vector can mix both kinds.
  std::mt19937 rng(5);
  std::uniform_int_distribution<uint32_t> any_bits;
  for (int i = 0; i < 100000; ++i) x.push_back(from_bits(any_bits(rng)));
  std::vector<float> out(x.size());
  kernel.run(x.data(), out.data(), static_cast<uint32_t>(x.size()));
  uint64_t wrong = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const float expected = zumbak::sin_f(x[i]);
    // NaN is the one value unequal to itself. Two NaNs match whatever their bits, while a NaN on
    // one side only still counts as wrong.
    const bool both_nan = out[i] != out[i] && expected != expected;
    wrong += !both_nan && to_bits(out[i]) != to_bits(expected);
  }
  return wrong;
}

bool check_all(std::span<const SineBatchKernel> kernels) {
  // Made at its final size, since atomics can be neither copied nor moved.
  std::vector<Tally> tallies(kernels.size());
  // The extra one makes kLastBits itself part of the check, as the ranges exclude their end.
  const uint64_t total = uint64_t{kLastBits} + 1;
  const uint64_t half = total / 2;
  std::thread helper([&] { check_range(kernels, tallies, half, total); });
  check_range(kernels, tallies, 0, half);
  // The helper refers to the locals here and still updates the tallies, so it must finish before
  // they are read.
  helper.join();
  bool ok = true;
  for (std::size_t k = 0; k < kernels.size(); ++k) {
    // Run before ok is looked at, so every kernel gets its full report even after an earlier one
    // failed.
    const uint64_t outside = check_outside(kernels[k]);
    std::printf("%-11s %llu arguments in [0, 6.2831855]: %llu differ from sin_f", kernels[k].name,
                static_cast<unsigned long long>(tallies[k].checked.load()),
                static_cast<unsigned long long>(tallies[k].wrong.load()));
    if (tallies[k].wrong != 0)
      std::printf(" (first at %.9g)", from_bits(tallies[k].first_wrong_bits));
    std::printf("; outside: %llu differ\n", static_cast<unsigned long long>(outside));
    ok = ok && tallies[k].wrong == 0 && outside == 0;
  }
  return ok;
}

// Best of many short runs, in time-stamp counter ticks per value.
void time_kernels(std::span<const SineBatchKernel> listed) {
  // Copied so that the dispatching sin_f_batch can be timed beside the kernels it is listed with.
  std::vector<SineBatchKernel> kernels(listed.begin(), listed.end());
  kernels.push_back({"sin_f_batch", [](const float* x, float* out, uint32_t n) {
                       zumbak::sin_f_batch(zumbak::chosen_kernel_set(), x, out, n);
                     }});
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> phase(0.0f, 1.0f);
  std::array<float, kBlock> x;
  std::array<float, kBlock> out;
  for (float& v : x) v = 6.2831855f * phase(rng);
  for (const SineBatchKernel& kernel : kernels) {
    for (uint32_t n : {64u, 256u}) {
      double best = std::numeric_limits<double>::infinity();
      for (int run = 0; run < 20000; ++run) {
        const uint64_t start = __rdtsc();
        for (int repeat = 0; repeat < 8; ++repeat) {
          kernel.run(x.data(), out.data(), n);
          // Makes the compiler assume that memory is read and changed here, so it cannot drop or
          // merge the repeats.
          asm volatile("" ::: "memory");
        }
        // The minimum discards runs slowed by interrupts or cold caches. With n = 64 a run covers
        // 8 * 64 = 512 values, so 4096 ticks count as 8.00 per value.
        best = std::min(best, static_cast<double>(__rdtsc() - start) / (8.0 * n));
      }
      std::printf("%-11s n = %3u: %.2f ticks per value\n", kernel.name, n, best);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto kernels = zumbak::float_math_detail::sine_batch_kernels();
  // Only the first argument is looked at; anything other than --time runs the full check.
  const bool time_only = argc > 1 && std::string_view(argv[1]) == "--time";
  bool ok = true;
  if (!time_only) ok = check_all(kernels);
  time_kernels(kernels);
  // With --time nothing is compared and the exit code is 0; otherwise one differing value in any
  // kernel makes it 1.
  return ok ? 0 : 1;
}
