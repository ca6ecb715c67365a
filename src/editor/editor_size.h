#pragma once
// The editor's size in logical points: the width the parameter set holds and
// a height of floor(width * 9 / 16), worked out in 64 bits so that no width a
// restored state may hold overflows (the result always fits in 32 bits).

#include <cstdint>

#include "editor/web_view.h"

namespace zumbak {

constexpr uint32_t editor_height(uint32_t width) {
  return static_cast<uint32_t>(uint64_t{width} * 9 / 16);
}

constexpr ViewBounds editor_bounds(uint32_t width) {
  return {width, editor_height(width)};
}

}  // namespace zumbak
