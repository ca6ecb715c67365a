#pragma once
// Parameters: the host reads their list and values and converts values to and
// from text on its main thread; it changes them with EventParamValue and
// EventParamMod during process, or during flush when not processing.

#include "clap/abi/events.h"
#include "clap/abi/host.h"
#include "clap/abi/plugin.h"

namespace zumbak::clap {

inline constexpr char kExtParams[] = "clap.params";

// ParamInfo::flags
inline constexpr uint32_t kParamIsStepped = 1u << 0;  // whole values only
inline constexpr uint32_t kParamIsPeriodic = 1u << 1;
inline constexpr uint32_t kParamIsHidden = 1u << 2;
inline constexpr uint32_t kParamIsReadonly = 1u << 3;
inline constexpr uint32_t kParamIsBypass = 1u << 4;
inline constexpr uint32_t kParamIsAutomatable = 1u << 5;
inline constexpr uint32_t kParamIsAutomatablePerNoteId = 1u << 6;
inline constexpr uint32_t kParamIsAutomatablePerKey = 1u << 7;
inline constexpr uint32_t kParamIsAutomatablePerChannel = 1u << 8;
inline constexpr uint32_t kParamIsAutomatablePerPort = 1u << 9;
inline constexpr uint32_t kParamIsModulatable = 1u << 10;
inline constexpr uint32_t kParamIsModulatablePerNoteId = 1u << 11;
inline constexpr uint32_t kParamIsModulatablePerKey = 1u << 12;
inline constexpr uint32_t kParamIsModulatablePerChannel = 1u << 13;
inline constexpr uint32_t kParamIsModulatablePerPort = 1u << 14;
inline constexpr uint32_t kParamRequiresProcess = 1u << 15;
inline constexpr uint32_t kParamIsEnum = 1u << 16;  // implies stepped

struct ParamInfo {
  Id id;  // stable for good: host projects store automation under it
  uint32_t flags;
  void* cookie;  // handed back in parameter events; may be null there
  char name[kNameSize];
  char module[kPathSize];  // '/'-separated group path, empty for none
  double min_value;
  double max_value;
  double default_value;
};

struct PluginParams {
  // [main-thread]
  uint32_t (*count)(const Plugin* plugin);
  // [main-thread]
  bool (*get_info)(const Plugin* plugin, uint32_t param_index, ParamInfo* param_info);
  // [main-thread]
  bool (*get_value)(const Plugin* plugin, Id param_id, double* out_value);
  // [main-thread] Writes a zero-terminated UTF-8 text.
  bool (*value_to_text)(const Plugin* plugin, Id param_id, double value, char* out_buffer,
                        uint32_t out_buffer_capacity);
  // [main-thread]
  bool (*text_to_value)(const Plugin* plugin, Id param_id, const char* param_value_text,
                        double* out_value);
  // [active ? audio-thread : main-thread] Never while process runs.
  void (*flush)(const Plugin* plugin, const InputEvents* in, const OutputEvents* out);
};

inline constexpr uint32_t kParamRescanValues = 1u << 0;
inline constexpr uint32_t kParamRescanText = 1u << 1;
inline constexpr uint32_t kParamRescanInfo = 1u << 2;
inline constexpr uint32_t kParamRescanAll = 1u << 3;

inline constexpr uint32_t kParamClearAll = 1u << 0;
inline constexpr uint32_t kParamClearAutomations = 1u << 1;
inline constexpr uint32_t kParamClearModulations = 1u << 2;

struct HostParams {
  void (*rescan)(const Host* host, uint32_t flags);
  void (*clear)(const Host* host, Id param_id, uint32_t flags);
  void (*request_flush)(const Host* host);
};

#if defined(__LP64__)
static_assert(offsetof(ParamInfo, cookie) == 8);
static_assert(offsetof(ParamInfo, name) == 16);
static_assert(offsetof(ParamInfo, module) == 272);
static_assert(offsetof(ParamInfo, min_value) == 1296);
static_assert(offsetof(ParamInfo, default_value) == 1312);
static_assert(sizeof(ParamInfo) == 1320);
static_assert(sizeof(PluginParams) == 48 && sizeof(HostParams) == 24);
#endif

}  // namespace zumbak::clap
