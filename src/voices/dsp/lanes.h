#pragma once

// Single-precision lanes side by side. Every operation on a lane vector is
// the IEEE operation of each lane on its own, so a lane holding one voice's
// envelope, filter or oscillator gives exactly the samples of the scalar code.

#include <cstdint>

namespace zumbak {

// Eight lanes: one AVX register, or two SSE registers where the CPU has no
// AVX. The vectors may alias their lanes: a row of vectors is also read as a
// row of floats, lane l of vector k being float kLaneWidth x k + l.
inline constexpr int kLaneWidth = 8;
using f32v = float __attribute__((vector_size(4 * kLaneWidth), __may_alias__));
using i32v = int32_t __attribute__((vector_size(4 * kLaneWidth), __may_alias__));
using u32v = uint32_t __attribute__((vector_size(4 * kLaneWidth), __may_alias__));

}  // namespace zumbak
