#pragma once

// Four single-precision lanes side by side. Every operation on a lane vector
// is the IEEE operation of each lane on its own, so a lane holding one voice's
// envelope, filter or oscillator gives exactly the samples of the scalar code.

#include <cstdint>

namespace zumbak {

// May alias their lanes: a row of vectors is also read as a row of floats,
// lane l of vector k being float 4k + l.
using f32x4 = float __attribute__((vector_size(16), __may_alias__));
using i32x4 = int32_t __attribute__((vector_size(16), __may_alias__));
using u32x4 = uint32_t __attribute__((vector_size(16), __may_alias__));

inline f32x4 splat(float x) { return f32x4{x, x, x, x}; }

// frac(x) = x - trunc(x) lane by lane, as the scalar frac(): exact while |x|
// stays below 2^31, far beyond any phase plus one step.
inline f32x4 frac_lanes(f32x4 x) {
  return x - __builtin_convertvector(__builtin_convertvector(x, i32x4), f32x4);
}

// The nearest float to each unsigned lane, as static_cast<float>(uint32_t):
// both halves convert exactly, and their sum rounds once.
inline f32x4 to_float_lanes(u32x4 x) {
  const f32x4 high = __builtin_convertvector(__builtin_convertvector(x >> 16, i32x4), f32x4);
  const f32x4 low = __builtin_convertvector(__builtin_convertvector(x & 0xFFFFu, i32x4), f32x4);
  return high * 65536.0f + low;
}

}  // namespace zumbak
