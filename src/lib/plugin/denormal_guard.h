/*
 * Sets the flush bits in the calling thread's floating-point control register and later writes the
 * whole saved word back, so nested guards must end in reverse order; on other targets it does
 * nothing.
 */
#pragma once
// Flush-to-zero and denormals-are-zero for the lifetime of the guard; the
// previous floating-point mode is restored on exit.

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

namespace zumbak {

class DenormalGuard {
 public:
#if defined(__SSE__) || defined(__x86_64__)
  DenormalGuard() : saved_(_mm_getcsr()) {
    _mm_setcsr(saved_ | kFlushToZero | kDenormalsAreZero);
  }
  ~DenormalGuard() {
    _mm_setcsr(saved_);
  }

 private:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x0040;
  unsigned saved_;
#elif defined(__aarch64__)
  DenormalGuard() {
    asm volatile("mrs %0, fpcr" : "=r"(saved_));
    const uint64_t flushed = saved_ | kFlushToZero;
    asm volatile("msr fpcr, %0" : : "r"(flushed));
  }
  ~DenormalGuard() {
    asm volatile("msr fpcr, %0" : : "r"(saved_));
  }

 private:
  // On AArch64 this one bit flushes denormal inputs as well as results, so a single flag is enough
  // here.
  static constexpr uint64_t kFlushToZero = uint64_t{1} << 24;
  uint64_t saved_;
#else
  DenormalGuard() = default;
#endif

 public:
  DenormalGuard(const DenormalGuard&) = delete;
  DenormalGuard& operator=(const DenormalGuard&) = delete;
};

}  // namespace zumbak
