#pragma once
// Where the host's transport stands at the first sample of a block. The
// engine takes it as std::optional<HostPosition>: absent when the host does
// not play or does not say where it is; a present position carries a loop
// only while the host's loop is active.

#include <optional>

namespace zumbak {

struct BeatRange {
  double start = 0.0;
  double end = 0.0;
};

struct HostPosition {
  double beats = 0.0;      // quarter-note beats at the block's first sample
  double tempo_bpm = 0.0;  // host tempo
  std::optional<BeatRange> loop_beats;
};

}  // namespace zumbak
