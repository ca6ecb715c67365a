#pragma once
// The CLAP ABI's small shared pieces: the version triple, parameter and port
// ids, the fixed string capacities and the fixed-point musical and clock
// times. Plain C-compatible layouts; every table of function pointers in this
// folder is called with the platform's C calling convention.

#include <cstddef>
#include <cstdint>

namespace zumbak::clap {

struct Version {
  uint32_t major;
  uint32_t minor;
  uint32_t revision;
};

// The ABI revision these declarations describe.
inline constexpr Version kVersion = {1, 2, 2};

// Every 1.x revision is binary compatible with every other; 0.x was a draft.
constexpr bool version_is_compatible(const Version& v) {
  return v.major >= 1;
}

using Id = uint32_t;
inline constexpr Id kInvalidId = UINT32_MAX;

// Capacities of the fixed character arrays, terminating zero included.
inline constexpr std::size_t kNameSize = 256;
inline constexpr std::size_t kPathSize = 1024;

// Positions in quarter-note beats and in seconds travel as signed 64-bit
// fixed-point numbers with 31 fractional bits.
using BeatTime = int64_t;
using SecTime = int64_t;
inline constexpr int64_t kBeatTimeFactor = int64_t{1} << 31;
inline constexpr int64_t kSecTimeFactor = int64_t{1} << 31;

constexpr double beats_from_fixed(BeatTime t) {
  return static_cast<double>(t) / static_cast<double>(kBeatTimeFactor);
}
constexpr double seconds_from_fixed(SecTime t) {
  return static_cast<double>(t) / static_cast<double>(kSecTimeFactor);
}

static_assert(sizeof(Version) == 12);
static_assert(kBeatTimeFactor == 2147483648LL && kSecTimeFactor == 2147483648LL);

}  // namespace zumbak::clap
