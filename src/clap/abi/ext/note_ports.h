#pragma once
// Note ports: the plug-in's note inputs and outputs and the note dialects
// each accepts.

#include "clap/abi/host.h"
#include "clap/abi/plugin.h"

namespace zumbak::clap {

inline constexpr char kExtNotePorts[] = "clap.note-ports";

// Note dialects, as bits of NotePortInfo::supported_dialects.
inline constexpr uint32_t kNoteDialectClap = 1u << 0;  // EventNote, EventNoteExpression
inline constexpr uint32_t kNoteDialectMidi = 1u << 1;  // EventMidi
inline constexpr uint32_t kNoteDialectMidiMpe = 1u << 2;
inline constexpr uint32_t kNoteDialectMidi2 = 1u << 3;  // EventMidi2

struct NotePortInfo {
  Id id;
  uint32_t supported_dialects;
  uint32_t preferred_dialect;  // one of the dialect bits
  char name[kNameSize];
};

struct PluginNotePorts {
  // [main-thread]
  uint32_t (*count)(const Plugin* plugin, bool is_input);
  // [main-thread]
  bool (*get)(const Plugin* plugin, uint32_t index, bool is_input, NotePortInfo* info);
};

inline constexpr uint32_t kNotePortsRescanAll = 1u << 0;
inline constexpr uint32_t kNotePortsRescanNames = 1u << 1;

struct HostNotePorts {
  uint32_t (*supported_dialects)(const Host* host);
  void (*rescan)(const Host* host, uint32_t flags);
};

static_assert(offsetof(NotePortInfo, name) == 12);
static_assert(sizeof(NotePortInfo) == 268);

}  // namespace zumbak::clap
