#pragma once
// Silence for a block that cannot be processed (a channel count other than
// two, a channel without memory), so that the host's buffers do not go out
// holding whatever they held before. The format adapters call it with the
// host's own buses and channel arrays; audio thread: no allocation, no lock.
//
// The host's array holds as many channel pointers as it says, but a count
// gone wrong (2^31 - 1 channels) must not cost a block billions of writes:
// no more than kMaxSilencedChannels pointers are read for one block, over all
// of its buses. 64 is the most channels a VST3 bus can have (its speaker
// arrangement is a 64-bit mask), and more than any CLAP port layout in use.

#include <algorithm>
#include <cstdint>

namespace zumbak {

inline constexpr uint32_t kMaxSilencedChannels = 64;

// Writes `frames` zeros through each non-null pointer among the first
// `count` of `channels` (none when `channels` is null), reading no more than
// `budget` pointers. Returns how many it read, for the next bus's budget.
inline uint32_t silence_channels(float* const* channels, uint64_t count, uint32_t frames,
                                 uint32_t budget) noexcept {
  if (channels == nullptr) return 0;
  const auto read = static_cast<uint32_t>(std::min<uint64_t>(count, budget));
  for (uint32_t c = 0; c < read; ++c) {
    if (float* channel = channels[c]) std::fill_n(channel, frames, 0.0f);
  }
  return read;
}

// One output bus of a block as its host hands it over.
struct OutputBus {
  float* const* channels;  // may be null
  uint64_t channel_count;
};

// Silence in every channel of every one of `bus_count` output buses, where
// `bus_at(i)` gives bus `i` as an OutputBus, reading no more than
// kMaxSilencedChannels buses and channel pointers over all of them.
template <typename BusAt>
void silence_buses(uint32_t bus_count, uint32_t frames, BusAt bus_at) noexcept {
  const uint32_t buses = std::min(bus_count, kMaxSilencedChannels);
  uint32_t budget = kMaxSilencedChannels;
  for (uint32_t i = 0; i < buses && budget > 0; ++i) {
    const OutputBus bus = bus_at(i);
    budget -= silence_channels(bus.channels, bus.channel_count, frames, budget);
  }
}

}  // namespace zumbak
