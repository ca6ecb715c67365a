#pragma once

// The one place that decides which hand-written fast paths run. The CPU is
// probed once per process; the plug-in object reads the choice when it is
// made and hands it down: to the voices' pool renderer (its passes and
// square banks), the batch sine and, through the engine, the limiter. Every
// kernel gives the same samples bit for bit; only the speed differs.
//
// The environment variable ZUMBAK_PORTABLE_KERNELS (set and not "0"), or the
// build option of the same name, forces the portable kernels, so that the
// tests can run the paths of a CPU without AVX2 on any machine.
//
// Threading: the probe runs on the first call, from whichever thread, once
// (a function-local static); afterwards every call only reads.

#include <cstdint>

namespace zumbak {

enum class KernelSet : uint8_t {
  portable,  // plain C++ the compiler vectorises for the build's baseline
  avx2,      // x86-64 with AVX2 and FMA (and an operating system that keeps their registers)
};

// The best set this CPU and this build can run, whatever the switch says.
KernelSet cpu_kernel_set();

// The set the plug-in runs: cpu_kernel_set(), or portable where the switch
// forces it.
KernelSet chosen_kernel_set();

const char* kernel_set_name(KernelSet set);

}  // namespace zumbak
