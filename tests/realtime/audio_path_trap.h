#pragma once
// An allocation and lock trap for the audio path. This test binary replaces
// malloc, calloc, realloc, free, the aligned allocators, every operator new
// and delete, and pthread_mutex_lock with versions that forward to the C
// library and, while the calling thread is armed, count the call as a
// violation.

#include <cstdint>

namespace zumbak::testing {

struct TrapCounts {
  uint64_t allocations = 0;  // malloc, calloc, realloc, aligned allocators, new
  uint64_t frees = 0;        // free, delete
  uint64_t locks = 0;        // pthread_mutex_lock
};

// Arms the trap on the calling thread for the guard's lifetime.
class ArmedAudioPath {
 public:
  ArmedAudioPath();
  ~ArmedAudioPath();
  ArmedAudioPath(const ArmedAudioPath&) = delete;
  ArmedAudioPath& operator=(const ArmedAudioPath&) = delete;
};

// What the calling thread did while armed, since the last clear.
TrapCounts trap_counts();
void clear_trap_counts();

}  // namespace zumbak::testing
