/*
 * Declares the extension id, the severity values and the one-function table through which a
 * plug-in hands the host a text message.
 */
#pragma once
// Log: the host's message sink, offered to plug-ins. [thread-safe]

#include "clap/abi/host.h"

namespace zumbak::clap {

inline constexpr char kExtLog[] = "clap.log";

using LogSeverity = int32_t;
inline constexpr LogSeverity kLogDebug = 0;
inline constexpr LogSeverity kLogInfo = 1;
inline constexpr LogSeverity kLogWarning = 2;
inline constexpr LogSeverity kLogError = 3;
inline constexpr LogSeverity kLogFatal = 4;
// These two name the side that broke the rules, not a severity above fatal.
inline constexpr LogSeverity kLogHostMisbehaving = 5;
inline constexpr LogSeverity kLogPluginMisbehaving = 6;

struct HostLog {
  void (*log)(const Host* host, LogSeverity severity, const char* msg);
};

}  // namespace zumbak::clap
