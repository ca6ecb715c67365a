#pragma once
// Output channels a host may hand over that the plug-in cannot play into,
// for the format tests: each case says how many channels the host claims,
// how many pointers it really gives (one of them may be null), and how many
// of them must come back silent. A refused block writes silence through
// every pointer the host gave, but reads no more than 64 of them, whatever
// count it claims.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/stereo_block.h"

namespace zumbak::testing {

struct RefusedOutputCase {
  const char* what;
  uint32_t claimed;      // channels the host says it has
  std::size_t given;     // pointers in its array (none: no array at all)
  int missing;           // index of a null pointer, or -1
  std::size_t silenced;  // pointers that must come back silent (the others untouched)
};

inline const RefusedOutputCase kRefusedOutputCases[] = {
    {"no channels", 0, 0, -1, 0},
    {"mono", 1, 1, -1, 1},
    {"three channels", 3, 3, -1, 3},
    {"2^31 - 1 channels, 66 given", 0x7fffffff, 66, -1, 64},
    {"stereo, left missing", 2, 2, 0, 2},
    {"stereo, right missing", 2, 2, 1, 2},
    {"stereo, no channel array", 2, 0, -1, 0},
};

// The channels of one case, filled with a marker value.
class RefusedOutputs {
 public:
  RefusedOutputs(const RefusedOutputCase& c, uint32_t frames)
      : case_(c), data_(c.given, std::vector<float>(frames, StereoBlock::kUntouched)) {
    for (auto& channel : data_) pointers_.push_back(channel.data());
    if (c.missing >= 0) pointers_[static_cast<std::size_t>(c.missing)] = nullptr;
  }

  // The host's channel array, or null when the case gives none.
  float** pointers() { return pointers_.empty() ? nullptr : pointers_.data(); }

  // Whether the first `silenced` channels are silent and the rest untouched.
  ::testing::AssertionResult as_expected() const {
    for (std::size_t i = 0; i < data_.size(); ++i) {
      const float want =
          i < case_.silenced && pointers_[i] != nullptr ? 0.0f : StereoBlock::kUntouched;
      for (float x : data_[i]) {
        if (x != want) {
          return ::testing::AssertionFailure()
                 << case_.what << ": channel " << i << " holds " << x << ", not " << want;
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

 private:
  RefusedOutputCase case_;
  std::vector<std::vector<float>> data_;
  std::vector<float*> pointers_;
};

}  // namespace zumbak::testing
