#pragma once
// What a VST3 block hands over, turned into the plug-in object's inputs: the
// process context into a Transport, the event list into a NoteQueue, the
// parameter changes into values of the parameter set. All of it runs on the
// audio thread and allocates nothing.

#include <cstdint>

#include "lib/params/parameter_set.h"
#include "lib/plugin/note_queue.h"
#include "lib/plugin/transport.h"
#include "vst3/abi/processor.h"

namespace zumbak::vst3 {

// Playing state, tempo, musical position (else the always valid sample
// position) and the cycle while it is active. No context: a stopped host.
Transport transport_from_context(const ProcessContext* context);

// The last point of each queue, applied at the block's start. Unknown ids and
// values that are not finite are skipped; the rest are held within 0..1.
// The first missing queue ends the list, so that a count a host gets wrong
// (10^8 queues, none there) costs no more than the queues it really has;
// and each parameter is written once, with the last value the list gives
// it, however many queues the block brings.
void apply_parameter_changes(IParameterChanges* changes, ParameterSet& params);

// The block's events in the host's order. A note-on on the event bus with a
// velocity above 0 becomes a NoteOn (a velocity above 1 plays as 1). Every
// other event becomes Other, which the engine ignores: note-offs, note-ons
// of velocity 0 (some hosts' note-off) or not a number, and other kinds.
// Sample offsets are held inside the block. The first event the list fails
// to hand out ends it, so that a count a host gets wrong (2^31 - 1 events,
// none there) costs one call, not billions.
class EventQueue final : public NoteQueue {
 public:
  EventQueue(IEventList* events, int32_t frames);
  bool next(NoteEvent& event) override;

 private:
  IEventList* events_;
  int32_t count_ = 0;
  int32_t index_ = 0;
  int32_t last_offset_ = 0;
};

}  // namespace zumbak::vst3
