#pragma once
// The host's transport as a plug-in format hands it over, before the block
// entry turns it into a HostPosition. Every field but `playing` is optional,
// because hosts say more or less about where they are. A loop range is
// present only while the host's loop is active.

#include <cstdint>
#include <optional>

#include "lib/engine/host_position.h"

namespace zumbak {

struct SampleRange {
  int64_t start = 0;
  int64_t end = 0;
};

struct SecondRange {
  double start = 0.0;
  double end = 0.0;
};

struct Transport {
  bool playing = false;
  std::optional<double> tempo_bpm;

  std::optional<double> position_beats;  // quarter-note beats
  std::optional<double> position_seconds;
  std::optional<int64_t> position_samples;

  std::optional<BeatRange> loop_beats;
  std::optional<SecondRange> loop_seconds;
  std::optional<SampleRange> loop_samples;
};

// The host position of a transport at the given sample rate: present only
// when the host plays, gives a tempo and a position in beats (or one that
// converts to beats through the tempo). The loop prefers beats, then
// seconds, then samples.
std::optional<HostPosition> host_position(const Transport& transport, double sample_rate);

}  // namespace zumbak
