#pragma once
// What the host hands every plug-in instance: its identity and the calls by
// which a plug-in asks it for extensions and for attention.

#include "clap/abi/basics.h"

namespace zumbak::clap {

struct Host {
  Version clap_version;
  void* host_data;  // the host's own; plug-ins leave it alone
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;

  // Null when the host does not offer that extension. [thread-safe]
  const void* (*get_extension)(const Host* host, const char* extension_id);
  // Asks the host to deactivate and activate the plug-in again. [thread-safe]
  void (*request_restart)(const Host* host);
  // Asks the host to activate and start processing. [thread-safe]
  void (*request_process)(const Host* host);
  // Asks the host for a call of Plugin::on_main_thread. [thread-safe]
  void (*request_callback)(const Host* host);
};

#if defined(__LP64__)
static_assert(sizeof(Host) == 88);
static_assert(offsetof(Host, host_data) == 16);
static_assert(offsetof(Host, get_extension) == 56);
static_assert(offsetof(Host, request_callback) == 80);
#endif

}  // namespace zumbak::clap
