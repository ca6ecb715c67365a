#pragma once
// Host parameter changes from a CLAP input event list: a value event sets
// the parameter (the host's plain units turned into a normalised value), a
// modulation event sets its modulation offset. Events for unknown ids and
// all other events are passed over. Automation is not sample-accurate, so a
// block applies all of its parameter events before its first sample. The
// first event the list fails to hand out ends it: a size a host gets wrong
// costs no more than the events it really has.
// Runs on the audio thread in process and in flush while active: no
// allocation, no lock.

#include "clap/abi/events.h"

namespace zumbak {

class ParameterSet;

void apply_param_events(const clap::InputEvents* events, ParameterSet& params);

}  // namespace zumbak
