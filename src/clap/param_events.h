#pragma once
// Host parameter changes from a CLAP input event list: a value event sets
// the parameter (the host's plain units turned into a normalised value), a
// modulation event sets its modulation offset. Events for unknown ids and
// all other events are passed over. Automation is not sample-accurate, so a
// block applies all of its parameter events before its first sample.
// Runs on the audio thread in process and in flush while active: no
// allocation, no lock.

#include "clap/abi/events.h"

namespace zumbak {

class ParameterSet;

void apply_param_events(const clap::InputEvents* events, ParameterSet& params);

}  // namespace zumbak
