/*
 * Replaces the process's allocator entry points and pthread_mutex_lock with versions that count
 * and then forward. Each wrapper adds to the calling thread's counters if that thread is armed,
 * then calls glibc's __libc_ function or, for the lock, the next definition dlsym finds. The
 * operators new and delete go through the malloc, free and aligned helpers here, so a new
 * expression counts once. Flag and counters are per thread, so work on other threads never shows
 * in a test's counts.
 */
#include "audio_path_trap.h"

#include <dlfcn.h>
#include <pthread.h>

#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
// glibc's own entry points; forwarding to malloc by its usual name would come straight back into
// the wrapper below.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace zumbak::testing {
namespace {

// Both start from constants, so reading them inside malloc runs no initialiser that could itself
// allocate.
thread_local bool armed = false;
thread_local TrapCounts counts;

void note_allocation() {
  if (armed) ++counts.allocations;
}

// Freeing null releases nothing and is not counted.
void note_free(void* p) {
  if (armed && p != nullptr) ++counts.frees;
}

using LockFn = int (*)(pthread_mutex_t*);

LockFn next_lock() {
  // RTLD_NEXT skips this binary's own pthread_mutex_lock, which would otherwise call itself for
  // ever.
  static const LockFn fn = reinterpret_cast<LockFn>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  return fn;
}

// Resolve the forwarding target before anything can be armed.
[[maybe_unused]] const LockFn resolved_at_start = next_lock();

void* aligned(std::size_t alignment, std::size_t size) {
  note_allocation();
  return __libc_memalign(alignment, size);
}

}  // namespace

// Arming leaves the counts alone, so they add up over many guards until cleared. The flag is not a
// depth: an inner guard's end disarms the thread even inside an outer one.
ArmedAudioPath::ArmedAudioPath() {
  armed = true;
}
ArmedAudioPath::~ArmedAudioPath() {
  armed = false;
}

TrapCounts trap_counts() {
  return counts;
}
void clear_trap_counts() {
  counts = {};
}

}  // namespace zumbak::testing

using zumbak::testing::aligned;
using zumbak::testing::note_allocation;
using zumbak::testing::note_free;

extern "C" {

void* malloc(std::size_t size) {
  note_allocation();
  return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
  note_allocation();
  return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) {
  // Counts as one allocation whatever the call does, never as a free.
  note_allocation();
  return __libc_realloc(p, size);
}

void free(void* p) {
  note_free(p);
  __libc_free(p);
}

void* memalign(std::size_t alignment, std::size_t size) {
  return aligned(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return aligned(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* p = aligned(alignment, size);
  // The error is the return value, and *out keeps its old value.
  if (p == nullptr) return 12;  // ENOMEM
  *out = p;
  return 0;
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
  // Counted before the wait, contended or not.
  if (zumbak::testing::armed) ++zumbak::testing::counts.locks;
  return zumbak::testing::next_lock()(mutex);
}

}  // extern "C"

void* operator new(std::size_t size) {
  // malloc(0) may return null, which would be taken for a failure here; new must give a real
  // pointer even for size 0.
  void* p = malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size, std::align_val_t a) {
  void* p = aligned(static_cast<std::size_t>(a), size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return operator new(size, a);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return aligned(static_cast<std::size_t>(a), size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return aligned(static_cast<std::size_t>(a), size == 0 ? 1 : size);
}

// Every form of new above takes its block from the C library's heap, aligned ones included, so
// every delete can ignore size and alignment and use free.
void operator delete(void* p) noexcept {
  free(p);
}
void operator delete[](void* p) noexcept {
  free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
  free(p);
}
