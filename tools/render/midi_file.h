#pragma once
// The pattern as a Standard MIDI File: format 0, one track, 96 ticks per
// quarter note, a time signature of 4/4 and the tempo as one tempo event,
// each hit a note on channel 10 (the drum channel) that lasts one step.

#include <cstdint>
#include <functional>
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

// Takes a file's bytes a piece at a time, in order.
using MidiSink = std::function<void(std::span<const std::uint8_t>)>;

// The file of the pattern the plug-in would play for `bars` bars, at its
// tempo: the bytes of midi_file for the hits pattern_hits gives, handed to
// `sink` as they are made, so that the memory it takes does not grow with
// the bars. Throws std::length_error for a track longer than a MIDI file
// can say (4 GiB).
void write_pattern_midi(const ParameterSet& params, uint32_t bars, std::string_view track_name,
                        const MidiSink& sink);

// The same file, whole.
std::vector<std::uint8_t> pattern_midi(const ParameterSet& params, uint32_t bars,
                                       std::string_view track_name);

}  // namespace zumbak::render
