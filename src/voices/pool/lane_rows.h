#pragma once

// A voice's rows of lanes in one pass, as its family's mixing formula reads
// them: at(j) answers env, sine, filter and the marks for sample j of the
// pass as the plain recipe's values answer them for one sample. Internal to
// the pool renderer.

#include <array>
#include <cstddef>
#include <cstdint>

#include "voices/pool/pool_layout.h"
#include "voices/pool/pool_marks.h"
#include "voices/pool/pool_scratch.h"

namespace zumbak::pool {

template <K kKind>
struct LaneRows {
  const f32v (*gain)[kEnvelopeVectors];
  const f32v (*first_out)[kFirstFilterVectors];
  const f32v (*second_out)[kSecondFilterVectors];
  std::array<const float*, 2> sines;  // each sine's row, from the pass's start
  std::array<uint32_t, 3> marks;
  uint32_t start;  // the voice's position at the pass's start
  float level;

  struct At {
    const LaneRows& rows;
    uint32_t j;

    float env(int segment) const {
      return get(rows.gain[j], kSegmentLanes[slot(kKind)][static_cast<std::size_t>(segment)]);
    }
    float sine(int i) const { return rows.sines[static_cast<std::size_t>(i)][j]; }
    float filter(int section) const {
      const int lane = kSectionLaneOf[slot(kKind)][static_cast<std::size_t>(section - 1)];
      return section == 1 ? get(rows.first_out[j], lane) : get(rows.second_out[j], lane);
    }
    uint32_t position() const { return rows.start + j; }
    uint32_t mark(int m) const { return rows.marks[static_cast<std::size_t>(m)]; }
    // The same over the whole pass, which never spans a mark.
    bool before(int m) const { return rows.start < mark(m); }
    float level() const { return rows.level; }
  };

  At at(uint32_t j) const { return {*this, j}; }
};

// The rows of voice kKind, whose sines' rows are sine_at.
template <K kKind>
LaneRows<kKind> lane_rows(const PoolScratch& s, const DrumVoice& v, uint32_t start,
                          const PoolMarks& m, const float* const* sine_at) {
  LaneRows<kKind> rows{s.gain, s.first_out, s.second_out, {}, m.of[slot(kKind)], start, v.level};
  for (std::size_t i = 0; i < parts(kKind).sines; ++i)
    rows.sines[i] = sine_at[kSineLaneOf[slot(kKind)][i]];
  return rows;
}

}  // namespace zumbak::pool
