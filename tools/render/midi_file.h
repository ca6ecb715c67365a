#pragma once
// The pattern as a Standard MIDI File: format 0, one track, 96 ticks per
// quarter note, a time signature of 4/4 and the tempo as one tempo event,
// each hit a note on channel 10 (the drum channel) that lasts one step.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/params/parameter_set.h"
#include "render/pattern_hits.h"

namespace zumbak::render {

// Microseconds per quarter note for a tempo, nearest.
uint32_t midi_tempo(double bpm);

// The file's bytes; the track ends after `end_tick`.
std::vector<std::uint8_t> midi_file(std::span<const PatternHit> hits, uint32_t end_tick, double bpm,
                                    std::string_view track_name);

// The file of the pattern the plug-in would play for `bars` bars, at its
// tempo.
std::vector<std::uint8_t> pattern_midi(const ParameterSet& params, uint32_t bars,
                                       std::string_view track_name);

}  // namespace zumbak::render
