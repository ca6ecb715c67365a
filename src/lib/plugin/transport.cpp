/*
 * Reduces the host's position and loop to beats, taking the first unit present for each on its
 * own, so a position in beats may come with a loop in samples.
 */
#include "lib/plugin/transport.h"

namespace zumbak {

namespace {

double seconds_to_beats(double seconds, double tempo) {
  return seconds * tempo / 60.0;
}

double samples_to_beats(int64_t samples, double sample_rate, double tempo) {
  // For example, 24000 samples at 48000 Hz and 120 BPM give 1 beat.
  return static_cast<double>(samples) / sample_rate * tempo / 60.0;
}

}  // namespace

std::optional<HostPosition> host_position(const Transport& t, double sample_rate) {
  if (!t.playing || !t.tempo_bpm) return std::nullopt;
  const double tempo = *t.tempo_bpm;

  HostPosition pos;
  pos.tempo_bpm = tempo;
  if (t.position_beats) {
    pos.beats = *t.position_beats;
  } else if (t.position_seconds) {
    // The current tempo is applied to the whole time since zero, so earlier tempo changes do not
    // count: 10 s at 120 BPM gives 20 beats.
    pos.beats = seconds_to_beats(*t.position_seconds, tempo);
  } else if (t.position_samples) {
    pos.beats = samples_to_beats(*t.position_samples, sample_rate, tempo);
  } else {
    return std::nullopt;
  }

  if (t.loop_beats) {
    pos.loop_beats = t.loop_beats;
  } else if (t.loop_seconds) {
    pos.loop_beats = BeatRange{seconds_to_beats(t.loop_seconds->start, tempo),
                               seconds_to_beats(t.loop_seconds->end, tempo)};
  } else if (t.loop_samples) {
    pos.loop_beats = BeatRange{samples_to_beats(t.loop_samples->start, sample_rate, tempo),
                               samples_to_beats(t.loop_samples->end, sample_rate, tempo)};
  }
  return pos;
}

}  // namespace zumbak
