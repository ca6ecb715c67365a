#pragma once
// State: the plug-in saves itself into a host stream and loads itself back
// from one, on the host's main thread.

#include "clap/abi/host.h"
#include "clap/abi/plugin.h"

namespace zumbak::clap {

inline constexpr char kExtState[] = "clap.state";

// read answers the number of bytes read, 0 at the end of the stream, or a
// negative number on error. It may read fewer bytes than asked for.
struct InputStream {
  void* ctx;
  int64_t (*read)(const InputStream* stream, void* buffer, uint64_t size);
};

// write answers the number of bytes written, or a negative number on error.
// It may write fewer bytes than it was given.
struct OutputStream {
  void* ctx;
  int64_t (*write)(const OutputStream* stream, const void* buffer, uint64_t size);
};

struct PluginState {
  // [main-thread]
  bool (*save)(const Plugin* plugin, const OutputStream* stream);
  // [main-thread]
  bool (*load)(const Plugin* plugin, const InputStream* stream);
};

struct HostState {
  // The plug-in's state changed and the project needs saving. [main-thread]
  void (*mark_dirty)(const Host* host);
};

#if defined(__LP64__)
static_assert(sizeof(InputStream) == 16 && offsetof(InputStream, read) == 8);
static_assert(sizeof(OutputStream) == 16 && offsetof(OutputStream, write) == 8);
static_assert(sizeof(PluginState) == 16);
#endif

}  // namespace zumbak::clap
