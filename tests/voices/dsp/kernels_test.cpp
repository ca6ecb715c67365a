// The kernel switch: the run of the voice and engine tests with
// ZUMBAK_PORTABLE_KERNELS set is worth something only if the switch reaches
// the plug-in.

#include "voices/dsp/kernels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace zumbak::testing {
namespace {

// Forced, the portable set; otherwise, on a CPU with AVX2 and FMA, the fast
// one, whichever compiler built it.
TEST(Kernels, TheSwitchForcesThePortableSetAndOtherwiseTheCpuGetsTheFastOne) {
  const char* value = std::getenv("ZUMBAK_PORTABLE_KERNELS");
  if (value != nullptr && std::strcmp(value, "1") == 0) {
    EXPECT_EQ(chosen_kernel_set(), KernelSet::portable);
    return;
  }
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) {
    EXPECT_EQ(cpu_kernel_set(), KernelSet::avx2);
    if (value == nullptr) {
      EXPECT_EQ(chosen_kernel_set(), KernelSet::avx2);
    }
  }
#endif
}

}  // namespace
}  // namespace zumbak::testing
