#pragma once
// The demo pattern: the groove the panel plays when opened in a browser and
// the renderer plays when it is given no saved state. It lives in pattern A;
// pattern B stays empty.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zumbak {

struct DemoRow {
  int row;                   // pattern-memory row: 0 AC, 1 BD, 2 SD ... 11 CH
  std::array<int, 8> steps;  // lit steps counted from 1 as on the panel; 0 ends the list
};

inline constexpr std::array<DemoRow, 7> kDemoPattern{{
    {1, {1, 7, 9, 11}},             // BD
    {2, {5, 13}},                   // SD
    {11, {1, 3, 5, 7, 9, 11, 13}},  // CH
    {10, {15}},                     // OH
    {7, {13}},                      // CP
    {8, {8}},                       // CB
    {0, {1, 9}},                    // AC
}};

// The twelve step masks of pattern A in row order (bit s is step s + 1).
constexpr std::array<std::uint16_t, 12> demo_pattern_masks() {
  std::array<std::uint16_t, 12> masks{};
  for (const DemoRow& r : kDemoPattern) {
    for (int step : r.steps) {
      if (step > 0)
        masks[static_cast<std::size_t>(r.row)] |= static_cast<std::uint16_t>(1u << (step - 1));
    }
  }
  return masks;
}

}  // namespace zumbak
