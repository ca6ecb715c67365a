#pragma once
// The editor's size in logical points, and in the pixels a host counts.
//
// Points: the width the panel allows and a height of floor(width * 9 / 16),
// worked out in 64 bits so that no width overflows the height (the result
// always fits in 32 bits).
//
// Pixels: on X11 a host's sizes are device pixels, the points times the
// host's scale, rounded half away from zero and saturated to 32 bits. A host
// that gave no scale (0) counts one pixel per point. Going from pixels back
// to points picks the widest editor whose pixels fit, so that a size made
// this way comes back unchanged when it is fitted again.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "editor/web_view.h"

namespace zumbak {

// The widths the editor reports, opens at and takes from a panel command or
// a host's resize. A width restored with a state is stored as it is and
// held within these when it is used.
inline constexpr uint32_t kMinEditorWidth = 640;
inline constexpr uint32_t kMaxEditorWidth = 1920;

constexpr uint32_t editor_height(uint32_t width) {
  return static_cast<uint32_t>(uint64_t{width} * 9 / 16);
}

constexpr ViewBounds editor_bounds(uint32_t width) {
  return {width, editor_height(width)};
}

// Pixels per point for size arithmetic: the host's scale, or 1 without one.
constexpr double pixel_scale(double host_scale) {
  return host_scale > 0 ? host_scale : 1.0;
}

// A length rounded half away from zero and saturated to 32 bits.
inline uint32_t whole_length(double length) {
  const double rounded = std::round(length);
  if (!(rounded > 0)) return 0;
  if (rounded >= 4294967295.0) return UINT32_MAX;
  return static_cast<uint32_t>(rounded);
}

inline uint32_t to_pixels(uint32_t points, double scale) {
  return whole_length(points * scale);
}

inline ViewBounds to_pixels(ViewBounds points, double scale) {
  return {to_pixels(points.width, scale), to_pixels(points.height, scale)};
}

// The points that fill `pixels`, for a view that takes the host's window as
// it is.
inline ViewBounds to_points(ViewBounds pixels, double scale) {
  return {whole_length(pixels.width / scale), whole_length(pixels.height / scale)};
}

// The largest length in points, at most `limit`, whose pixels are at most
// `pixels`. The first guess is off by a step at most; the loops end within
// `limit` steps whatever the scale.
inline uint32_t points_within(uint32_t pixels, double scale, uint32_t limit) {
  const double guess = std::floor((pixels + 0.5) / scale);
  uint32_t points = guess >= limit ? limit : guess > 0 ? static_cast<uint32_t>(guess) : 0;
  while (points > 0 && to_pixels(points, scale) > pixels) --points;
  while (points < limit && to_pixels(points + 1, scale) <= pixels) ++points;
  return points;
}

// The widest editor width whose size in pixels fits `width` x `height`
// pixels, within the widths the editor takes (the narrowest where none
// fits). The pixels of its size fit to the same width again.
inline uint32_t editor_width_fitting(uint32_t width, uint32_t height, double scale) {
  const uint32_t by_width = points_within(width, scale, kMaxEditorWidth);
  const uint64_t height_points = points_within(height, scale, editor_height(kMaxEditorWidth));
  // The widest width whose height, floor(width * 9 / 16), is at most that.
  const uint64_t by_height = ((height_points + 1) * 16 + 8) / 9 - 1;
  return static_cast<uint32_t>(std::clamp<uint64_t>(std::min<uint64_t>(by_width, by_height),
                                                    kMinEditorWidth, kMaxEditorWidth));
}

// Size negotiation, the same in every format: the editor width a host's
// proposed size in pixels asks for, given the editor's width now in points.
// The proposed width, rounded to whole points (nearest, so growing and
// shrinking meet the same sizes), held within the widths the editor takes.
// A proposal that keeps the current width but not its height (a drag of the
// bottom edge) asks by its height instead: the width of that height, in
// whole points, nearest the current one. The answer's own size in pixels,
// proposed again at a scale of 1 or more, gives the same answer whatever
// the current width.
inline uint32_t negotiated_editor_width(uint32_t width, uint32_t height, uint32_t current,
                                        double scale) {
  const auto held = [](uint64_t w) {
    return static_cast<uint32_t>(std::clamp<uint64_t>(w, kMinEditorWidth, kMaxEditorWidth));
  };
  const uint32_t now = held(current);
  const uint32_t by_width = held(whole_length(width / scale));
  if (by_width != now) return by_width;
  // The widths whose height, floor(w * 9 / 16), is h: ceil(16h / 9) up to
  // ceil(16(h + 1) / 9) - 1, never empty.
  const uint64_t h = whole_length(height / scale);
  const uint64_t lowest = (16 * h + 8) / 9;
  const uint64_t highest = (16 * (h + 1) + 8) / 9 - 1;
  return held(std::clamp<uint64_t>(now, lowest, highest));
}

// The size in pixels a host should give the editor for its proposal.
inline ViewBounds negotiated_size(uint32_t width, uint32_t height, uint32_t current, double scale) {
  return to_pixels(editor_bounds(negotiated_editor_width(width, height, current, scale)), scale);
}

}  // namespace zumbak
