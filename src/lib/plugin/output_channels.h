#pragma once
// The channels one block writes, as a format adapter works them out from its
// host's buffers for `Plugin::process`: the two channels of the one output
// bus when they are there to be written, otherwise a channel count the
// plug-in object refuses (the bus's own count, or none for a bus without
// memory or no bus at all). A block of no samples writes nothing, so it may
// come without memory: it gets two channels that point at a cell of its own,
// never written. Audio thread: made on the stack of one process call.

#include <cstdint>

namespace zumbak {

class OutputChannels {
 public:
  OutputChannels() = default;
  OutputChannels(const OutputChannels&) = delete;
  OutputChannels& operator=(const OutputChannels&) = delete;

  // The block's one output bus: `channel_count` channels at `data` (which may
  // be null), for a block of `frames` samples.
  void use_bus(float* const* data, uint32_t channel_count, uint32_t frames) noexcept {
    if (channel_count != 2) {
      count_ = channel_count;
    } else if (frames == 0) {
      use_no_samples();
    } else if (data == nullptr || data[0] == nullptr || data[1] == nullptr) {
      count_ = 0;
    } else {
      channels_[0] = data[0];
      channels_[1] = data[1];
      count_ = 2;
    }
  }

  // A block of no samples, whatever buses it brought.
  void use_no_samples() noexcept {
    channels_[0] = channels_[1] = no_samples_;
    count_ = 2;
  }

  float* const* data() const noexcept { return channels_; }
  uint32_t count() const noexcept { return count_; }

 private:
  float* channels_[2] = {nullptr, nullptr};
  float no_samples_[1] = {};
  uint32_t count_ = 0;  // until a bus is used: none
};

}  // namespace zumbak
