#pragma once
// The editor's size in logical points: the width the parameter set holds and
// a height of floor(width * 9 / 16), worked out in 64 bits so that no width a
// restored state may hold overflows (the result always fits in 32 bits).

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

}  // namespace zumbak
