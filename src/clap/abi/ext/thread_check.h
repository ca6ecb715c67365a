#pragma once
// Thread check: lets a plug-in ask the host whether the calling thread is its
// main thread or one of its audio threads. [thread-safe]

#include "clap/abi/host.h"

namespace zumbak::clap {

inline constexpr char kExtThreadCheck[] = "clap.thread-check";

struct HostThreadCheck {
  bool (*is_main_thread)(const Host* host);
  bool (*is_audio_thread)(const Host* host);
};

#if defined(__LP64__)
static_assert(sizeof(HostThreadCheck) == 16);
#endif

}  // namespace zumbak::clap
