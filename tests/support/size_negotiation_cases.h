#pragma once
// Sizes a host proposes for the editor, in pixels, at the scales hosts set,
// and the size each format must answer: the proposed width rounded to the
// nearest whole points (so a drag grows and shrinks the editor alike), the
// height nine sixteenths of it; a proposal that keeps the width asks by its
// height. Both formats' negotiation (CLAP adjust_size and set_size, VST3
// checkSizeConstraint and onSize) run through this table.

#include <cstdint>

namespace zumbak::testing {

struct SizeNegotiationCase {
  double scale;
  uint32_t current;  // the editor width before, in points
  uint32_t width, height;
  uint32_t adjusted_width, adjusted_height;
};

inline constexpr SizeNegotiationCase kSizeNegotiationCases[] = {
    {1, 960, 960, 540, 960, 540},
    {1, 960, 1001, 540, 1001, 563},  // one pixel wider
    {1, 960, 959, 540, 959, 539},    // one narrower
    {1, 960, 1000, 1000, 1000, 562},
    {1, 960, 1280, 540, 1280, 720},  // wider than the panel's shape
    {1, 960, 960, 700, 1245, 700},   // the bottom edge, down
    {1, 960, 960, 400, 712, 400},    // and up
    {1, 1000, 1000, 600, 1067, 600},
    {1, 960, 100, 100, 640, 360},
    {1, 960, 2500, 100, 1920, 1080},
    {1, 960, 0, 0, 640, 360},
    {1, 960, UINT32_MAX, UINT32_MAX, 1920, 1080},
    {1.5, 960, 1440, 810, 1440, 810},
    {1.5, 960, 1000, 1000, 1001, 563},   // 667 x 375 points
    {1.5, 960, 1441, 810, 1442, 810},    // 961 points
    {1.5, 960, 1439, 810, 1439, 809},    // 959 x 539 points
    {1.5, 960, 1440, 1200, 2135, 1200},  // the bottom edge: 1423 x 800 points
    {2, 960, 1920, 1080, 1920, 1080},
    {2, 960, 1921, 1080, 1922, 1080},  // 961 points
    {2, 960, 1919, 1080, 1920, 1080},  // half a point narrower: the same size
    {2, 960, 2000, 1000, 2000, 1124},  // 1000 x 562 points
    {2, 960, 1920, 1400, 2490, 1400},  // the bottom edge: 1245 x 700 points
    {2, 960, 100, 100, 1280, 720},
    {2, 960, 4000, 4000, 3840, 2160},
};

}  // namespace zumbak::testing
