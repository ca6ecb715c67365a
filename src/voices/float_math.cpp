#include "voices/float_math.h"

namespace zumbak {

namespace {

#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(__clang__)
#define ZUMBAK_SINE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define ZUMBAK_SINE_CLONES
#endif

// The table path for arguments known to be in [0, kTableLimit): a plain loop
// the compiler vectorises. Every lane does the scalar operations exactly.
ZUMBAK_SINE_CLONES
void table_sine_batch(const float* __restrict x, float* __restrict out, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<float>(float_math_detail::table_sine(x[i]));
}

#undef ZUMBAK_SINE_CLONES

}  // namespace

void sin_f_batch(const float* x, float* out, uint32_t n) {
  unsigned in_table = 1;
  for (uint32_t i = 0; i < n; ++i)
    in_table &= static_cast<unsigned>(x[i] >= 0.0f) & static_cast<unsigned>(x[i] < 32768.0f);
  if (in_table != 0) {
    table_sine_batch(x, out, n);
    return;
  }
  for (uint32_t i = 0; i < n; ++i) out[i] = sin_f(x[i]);
}

float exp_f(float x) { return static_cast<float>(std::exp(static_cast<double>(x))); }

float pow_f(float base, float exponent) {
  return static_cast<float>(std::pow(static_cast<double>(base), static_cast<double>(exponent)));
}

}  // namespace zumbak
