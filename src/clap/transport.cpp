/*
 * Starts from a default Transport and overwrites only what the flags mark as valid, so a null
 * event or a cleared flag leaves the default in place. Beats and seconds are filled independently
 * of each other.
 */
#include "clap/transport.h"

namespace zumbak {

Transport transport_from_clap(const clap::EventTransport* t) {
  Transport out;
  if (t == nullptr) return out;

  const uint32_t flags = t->flags;
  const bool beats = (flags & clap::kTransportHasBeatsTimeline) != 0;
  const bool seconds = (flags & clap::kTransportHasSecondsTimeline) != 0;
  const bool loop = (flags & clap::kTransportIsLoopActive) != 0;

  out.playing = (flags & clap::kTransportIsPlaying) != 0;
  if ((flags & clap::kTransportHasTempo) != 0) out.tempo_bpm = t->tempo;
  if (beats) {
    // In this fixed-point form 2^31 is one beat, so a raw 3 * 2^30 becomes 1.5.
    out.position_beats = clap::beats_from_fixed(t->song_pos_beats);
    // The loop flag does not say which timeline its ends use, so it counts only inside a valid
    // one.
    if (loop) {
      out.loop_beats = BeatRange{clap::beats_from_fixed(t->loop_start_beats),
                                 clap::beats_from_fixed(t->loop_end_beats)};
    }
  }
  if (seconds) {
    out.position_seconds = clap::seconds_from_fixed(t->song_pos_seconds);
    if (loop) {
      out.loop_seconds = SecondRange{clap::seconds_from_fixed(t->loop_start_seconds),
                                     clap::seconds_from_fixed(t->loop_end_seconds)};
    }
  }
  return out;
}

}  // namespace zumbak
