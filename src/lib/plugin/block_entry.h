#pragma once
// What the block entry turns the host's hand-over into, before the engine
// runs: the note-on list, the parameter snapshot and the pattern snapshot.
// All of it runs on the audio thread and allocates nothing.

#include <array>
#include <cstdint>

#include "lib/engine/note_trigger.h"
#include "lib/engine/param_snapshot.h"
#include "lib/params/parameter_set.h"
#include "lib/plugin/note_queue.h"

namespace zumbak {

using NoteTriggerList = std::array<NoteTrigger, kMaxNoteTriggers>;

// The velocity byte of a 0..1 velocity: round(v x 127), halves away from
// zero, held within 0..255; not-a-number gives 0.
uint8_t velocity_byte(float velocity);

// Empties the queue and keeps its first 128 note-ons, in queue order; every
// other event is dropped. Returns how many were kept.
uint32_t collect_note_triggers(NoteQueue& queue, NoteTriggerList& list);

// Every value the engine reads in one block, each parameter read once.
ParamSnapshot take_param_snapshot(const ParameterSet& params);

// Every parameter's engine value, in table order.
using EngineValues = std::array<double, kParamCount>;

// Takes the snapshot block after block: the parameters are read only when
// the set's count of writes has moved since the last block, and the snapshot
// is rebuilt only when a value then differs from the one it was built from.
class SnapshotReader {
 public:
  const ParamSnapshot& read(const ParameterSet& params);

 private:
  EngineValues values_{};
  ParamSnapshot snapshot_{};
  uint64_t changes_ = 0;  // the parameter set's count of writes when values_ was read
  bool valid_ = false;
};

// The 24 step masks as they stand, each read whole.
PatternSnapshot take_pattern_snapshot(const PatternMemory& pattern);

// Takes the pattern snapshot block after block, reading the masks again only
// when the pattern memory's count of changes has moved.
class PatternReader {
 public:
  const PatternSnapshot& read(const PatternMemory& pattern) {
    // A change that lands after the count was taken is read now or in the
    // next block, which finds the count moved.
    const uint64_t changes = pattern.changes();
    if (!valid_ || changes != changes_) {
      changes_ = changes;
      snapshot_ = take_pattern_snapshot(pattern);
      valid_ = true;
    }
    return snapshot_;
  }

 private:
  PatternSnapshot snapshot_{};
  uint64_t changes_ = 0;
  bool valid_ = false;
};

}  // namespace zumbak
