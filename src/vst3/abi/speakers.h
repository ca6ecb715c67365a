#pragma once
// Speaker arrangements: a bit per speaker, in a 64-bit mask.

#include <cstdint>

namespace zumbak::vst3 {

using SpeakerArrangement = uint64_t;
using Speaker = uint64_t;

inline constexpr Speaker kSpeakerL = 1 << 0;
inline constexpr Speaker kSpeakerR = 1 << 1;
inline constexpr Speaker kSpeakerC = 1 << 2;
inline constexpr Speaker kSpeakerLfe = 1 << 3;
inline constexpr Speaker kSpeakerLs = 1 << 4;
inline constexpr Speaker kSpeakerRs = 1 << 5;
inline constexpr Speaker kSpeakerM = 1 << 19;

namespace arrangements {
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = kSpeakerM;
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
inline constexpr SpeakerArrangement k51 =
    kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLfe | kSpeakerLs | kSpeakerRs;
}  // namespace arrangements

// The number of channels of an arrangement: one per speaker.
constexpr int32_t channel_count(SpeakerArrangement arrangement) {
  return static_cast<int32_t>(__builtin_popcountll(arrangement));
}

}  // namespace zumbak::vst3
