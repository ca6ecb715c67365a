#pragma once
// A block's two output channels for the test hosts, filled with a marker
// value before the call so that untouched samples show.

#include <cstdint>
#include <vector>

namespace zumbak::testing {

struct StereoBlock {
  static constexpr float kUntouched = 7.0f;
  explicit StereoBlock(uint32_t frames) : left(frames, kUntouched), right(frames, kUntouched) {}
  std::vector<float> left;
  std::vector<float> right;
};

}  // namespace zumbak::testing
