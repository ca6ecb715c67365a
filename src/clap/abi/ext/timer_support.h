#pragma once
// Timer support: periodic calls on the host's main thread, registered by the
// plug-in (for example to refresh an editor).

#include "clap/abi/host.h"
#include "clap/abi/plugin.h"

namespace zumbak::clap {

inline constexpr char kExtTimerSupport[] = "clap.timer-support";

struct PluginTimerSupport {
  // [main-thread]
  void (*on_timer)(const Plugin* plugin, Id timer_id);
};

struct HostTimerSupport {
  // [main-thread] The host may pick another period than asked for.
  bool (*register_timer)(const Host* host, uint32_t period_ms, Id* timer_id);
  // [main-thread]
  bool (*unregister_timer)(const Host* host, Id timer_id);
};

#if defined(__LP64__)
static_assert(sizeof(HostTimerSupport) == 16);
#endif

}  // namespace zumbak::clap
