#pragma once
// POSIX descriptor support: the plug-in has the host watch file descriptors
// in its main-thread event loop (select, poll, epoll) and is called when one
// is ready. Every call on both sides is [main-thread].

#include <cstddef>
#include <cstdint>

#include "clap/abi/host.h"
#include "clap/abi/plugin.h"

namespace zumbak::clap {

inline constexpr char kExtPosixFdSupport[] = "clap.posix-fd-support";

// What to watch for (register_fd, modify_fd) and what happened (on_fd), as a
// mask of these bits.
using PosixFdFlags = uint32_t;
inline constexpr PosixFdFlags kPosixFdRead = 1u << 0;
inline constexpr PosixFdFlags kPosixFdWrite = 1u << 1;
inline constexpr PosixFdFlags kPosixFdError = 1u << 2;

struct PluginPosixFdSupport {
  // Level-triggered: called again for as long as the descriptor stays ready.
  void (*on_fd)(const Plugin* plugin, int fd, PosixFdFlags flags);
};

struct HostPosixFdSupport {
  bool (*register_fd)(const Host* host, int fd, PosixFdFlags flags);
  bool (*modify_fd)(const Host* host, int fd, PosixFdFlags flags);
  bool (*unregister_fd)(const Host* host, int fd);
};

#if defined(__LP64__)
static_assert(sizeof(PluginPosixFdSupport) == 8);
static_assert(sizeof(HostPosixFdSupport) == 24 &&
              offsetof(HostPosixFdSupport, unregister_fd) == 16);
#endif

}  // namespace zumbak::clap
