// The editor's sizes in a host's pixels: for every scale a host may set,
// fitting a window to the editor gives a size of the panel's proportions
// within its widths, no larger than the window where the widths allow, that
// fits to itself again; and the pixels of every editor width fit back to a
// width with the same pixels.

#include "editor/editor_size.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace zumbak::testing {
namespace {

constexpr double kScales[] = {1.0, 2.0, 1.25, 1.5, 1.75, 3.0, 0.5, 0.75, 1.0 / 3.0, 2.0 / 3.0};

TEST(EditorPixels, AFittedSizeHasThePanelsShapeFitsTheWindowAndFitsToItself) {
  for (const double scale : kScales) {
    for (uint32_t width = 0; width <= 6000; width += 37) {
      for (uint32_t height = 0; height <= 4000; height += 53) {
        const uint32_t fitted = editor_width_fitting(width, height, scale);
        ASSERT_GE(fitted, kMinEditorWidth);
        ASSERT_LE(fitted, kMaxEditorWidth);
        const ViewBounds pixels = to_pixels(editor_bounds(fitted), scale);
        if (fitted > kMinEditorWidth) {
          ASSERT_LE(pixels.width, width) << width << " x " << height << " at " << scale;
          ASSERT_LE(pixels.height, height) << width << " x " << height << " at " << scale;
        }
        // The widest that fits: one point wider would not (unless at the end).
        if (fitted < kMaxEditorWidth) {
          const ViewBounds wider = to_pixels(editor_bounds(fitted + 1), scale);
          ASSERT_TRUE(wider.width > width || wider.height > height)
              << width << " x " << height << " at " << scale;
        }
        const uint32_t again = editor_width_fitting(pixels.width, pixels.height, scale);
        const ViewBounds again_pixels = to_pixels(editor_bounds(again), scale);
        ASSERT_EQ(again_pixels.width, pixels.width) << width << " x " << height << " at " << scale;
        ASSERT_EQ(again_pixels.height, pixels.height)
            << width << " x " << height << " at " << scale;
      }
    }
  }
}

TEST(EditorPixels, EveryWidthsPixelsFitBackToTheSamePixels) {
  for (const double scale : kScales) {
    for (uint32_t width = kMinEditorWidth; width <= kMaxEditorWidth; ++width) {
      const ViewBounds pixels = to_pixels(editor_bounds(width), scale);
      const uint32_t back = editor_width_fitting(pixels.width, pixels.height, scale);
      const ViewBounds back_pixels = to_pixels(editor_bounds(back), scale);
      ASSERT_EQ(back_pixels.width, pixels.width) << width << " at " << scale;
      ASSERT_EQ(back_pixels.height, pixels.height) << width << " at " << scale;
      // Where a point is at least a pixel, the width itself comes back, and
      // the view's points for the host's window are the editor's.
      if (scale >= 1) {
        ASSERT_EQ(back, width) << width << " at " << scale;
        const ViewBounds points = to_points(pixels, scale);
        ASSERT_EQ(points.width, width) << width << " at " << scale;
        ASSERT_EQ(points.height, editor_height(width)) << width << " at " << scale;
      }
    }
  }
}

TEST(EditorPixels, LengthsRoundHalfAwayFromZeroAndSaturate) {
  const struct {
    uint32_t points;
    double scale;
    uint32_t pixels;
  } cases[] = {
      {641, 1.25, 801},  // 801.25
      {450, 1.25, 563},  // 562.5
      {641, 0.5, 321},   // 320.5
      {960, 2, 1920},    {0, 2, 0}, {UINT32_MAX, 1, UINT32_MAX}, {1920, 1e300, UINT32_MAX},
      {1920, 1e-300, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_pixels(c.points, c.scale), c.pixels) << c.points << " at " << c.scale;
  }
  // Absurd scales still give a width within the panel's.
  EXPECT_EQ(editor_width_fitting(UINT32_MAX, UINT32_MAX, 1e300), kMaxEditorWidth);
  EXPECT_EQ(editor_width_fitting(0, 0, 1e300), kMinEditorWidth);
  EXPECT_EQ(editor_width_fitting(1000, 1000, 1e-300), kMaxEditorWidth);
}

}  // namespace
}  // namespace zumbak::testing
