#include "voices/pool/pool_renderer.h"

#include <algorithm>

#include "voices/pool/pool_layout.h"
#include "voices/pool/pool_load_store.h"
#include "voices/pool/pool_marks.h"
#include "voices/pool/pool_pass.h"

namespace zumbak {

using namespace pool;

void render_pool(std::array<DrumVoice, kVoiceCount>& voices, PoolScratch& scratch, float* sum,
                 uint32_t n) {
  const float rate = voices[0].sample_rate;
  // Lane phases wrap by an integer conversion, exact while a phase plus its
  // step stays far below 2^31 cycles: any rate from 1 Hz up keeps them so.
  if (!(rate >= 1.0f)) {
    for (DrumVoice& v : voices)
      if (v.is_active()) v.render_add(sum, n);
    return;
  }
  if (!(scratch.marks_rate == rate)) {
    scratch.marks = PoolMarks(rate);
    scratch.marks_rate = rate;
  }
  const PoolMarks& marks = scratch.marks;
  ResidentLanes& r = scratch.lanes;
  if (r.pool != voices.data()) {
    r.clear();
    r.pool = voices.data();
  }
  uint32_t done = 0;
  while (done < n) {
    uint32_t active = 0;
    for (std::size_t i = 0; i < kVoiceCount; ++i)
      active |= static_cast<uint32_t>(voices[i].is_active()) << i;
    if (active == 0) break;
    // A trigger or choke since loading: the record is the newer. At a mark
    // the record is brought up to date, for at_position to edit.
    for_each_voice(active & r.loaded, [&](std::size_t i) {
      const DrumVoice& v = voices[i];
      const uint32_t b = 1u << i;
      if (v.edits != r.edits[i]) {
        r.loaded &= ~b;
      } else if ((b & kMarkedVoices) && at_mark(v, marks)) {
        store_voice(voices[i], i, (r.sources & b) != 0, r);
        r.loaded &= ~b;
      }
    });
    uint32_t k = std::min(n - done, kPoolChunk);
    for_each_voice(active, [&](std::size_t i) {
      DrumVoice& v = voices[i];
      k = std::min(k, v.length - v.position);
      if ((1u << i) & kMarkedVoices) k = std::min(k, at_position(v, marks));
    });
    for_each_voice(active & ~r.loaded, [&](std::size_t i) {
      const DrumVoice& v = voices[i];
      const uint32_t b = 1u << i;
      const bool with_sources = source_live(v.kind, active, voices, marks);
      load_voice(v, i, with_sources, r, marks);
      r.loaded |= b;
      r.sources = with_sources ? r.sources | b : r.sources & ~b;
      r.edits[i] = v.edits;
      const Fade fade = fade_of(v, r.env);
      r.can_end = fade.can_end ? r.can_end | b : r.can_end & ~b;
      r.monotone = fade.monotone ? r.monotone | b : r.monotone & ~b;
    });
    done += render_pass(voices, active, scratch, sum + done, k, marks);
  }
  // The records up to date, for whatever reads or edits them next.
  for_each_voice(r.loaded,
                 [&](std::size_t i) { store_voice(voices[i], i, (r.sources >> i & 1u) != 0, r); });
}

}  // namespace zumbak
