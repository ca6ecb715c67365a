/*
 * Turns each recipe's mark times into sample positions at one rate, then tells from them when a
 * voice's course next changes and whether its source still steps.
 */
#include "voices/pool/pool_marks.h"

#include <algorithm>

#include "voices/dsp/timing.h"
#include "voices/families/families.h"
#include "voices/pool/pool_layout.h"

namespace zumbak {

PoolMarks::PoolMarks(float rate) : quiet(samples(0.04f, rate)) {
  // Each mark overwrites last, so a recipe's marks must ascend for at_position's early return to
  // hold.
  for (std::size_t i = 0; i < kVoiceCount; ++i)
    for (std::size_t n = 0; n < kPartsOf[i].marks; ++n)
      last[i] = of[i][n] = samples(kPartsOf[i].marks_s[n], rate);
}

namespace pool {

uint32_t before_last_mark(DrumVoice& v, const PoolMarks& m) {
  const std::size_t i = slot(v.kind);
  const Recipe& recipe = kRecipes[i];
  uint32_t next = kNever;
  for (int n = 0; n < recipe.parts.marks; ++n) {
    const uint32_t mark = m.of[i][static_cast<std::size_t>(n)];
    if (v.position == mark && recipe.at_mark != nullptr) recipe.at_mark(v, n);
    // Strictly later marks only, so the result is never 0 and a pass always advances: marks 40 and
    // 300 at position 100 give 200.
    if (v.position < mark) next = std::min(next, mark - v.position);
  }
  // at_position returns UINT32_MAX itself past the last mark; both paths must agree.
  static_assert(kNever == UINT32_MAX);
  return next;
}

bool at_one_of_marks(const DrumVoice& v, const PoolMarks& m) {
  const std::size_t i = slot(v.kind);
  for (std::size_t n = 0; n < kPartsOf[i].marks; ++n)
    if (v.position == m.of[i][n]) return true;
  return false;
}

bool source_live(K voice, uint32_t active, const std::array<DrumVoice, kVoiceCount>& voices,
                 const PoolMarks& m) {
  if ((active & bit(voice)) == 0) return false;
  const int until = parts(voice).source_until;
  // A negative index means no stopping mark; at the mark itself the source has already stopped.
  return until < 0 ||
         voices[slot(voice)].position < m.of[slot(voice)][static_cast<std::size_t>(until)];
}

}  // namespace pool
}  // namespace zumbak
