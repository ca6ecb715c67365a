/*
 * Settles once per process which kernels run, from the CPU's features and a switch that can only
 * lower the choice to portable.
 */
#include "voices/dsp/kernels.h"

#include <cstdlib>
#include <cstring>

namespace zumbak {

namespace {

KernelSet probe_cpu() {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  // Both are needed: the AVX2 sine kernel also uses fused multiply-adds.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return KernelSet::avx2;
#endif
  return KernelSet::portable;
}

bool forced_portable() {
#if defined(ZUMBAK_PORTABLE_KERNELS) && ZUMBAK_PORTABLE_KERNELS
  return true;
#else
  const char* value = std::getenv("ZUMBAK_PORTABLE_KERNELS");
  // An empty value counts as unset, but even "false" forces portable.
  return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
#endif
}

}  // namespace

KernelSet cpu_kernel_set() {
  static const KernelSet set = probe_cpu();
  return set;
}

KernelSet chosen_kernel_set() {
  // Later changes to the environment have no effect.
  static const KernelSet set = forced_portable() ? KernelSet::portable : cpu_kernel_set();
  return set;
}

const char* kernel_set_name(KernelSet set) {
  return set == KernelSet::avx2 ? "avx2" : "portable";
}

}  // namespace zumbak
