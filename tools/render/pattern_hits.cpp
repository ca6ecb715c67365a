/*
 * Walks a pattern bar by bar, step by step and row by row, and turns each lit, audible row into a
 * timed note, going from instrument to voice slot through the routing table and from slot to note
 * through its inverse.
 */
#include "render/pattern_hits.h"

#include <array>

#include "lib/engine/voice_routing.h"

namespace zumbak::render {

namespace {

// The note of each voice slot: the note table read backwards.
constexpr std::array<uint8_t, kVoiceCount> kNoteOfVoice = [] {
  std::array<uint8_t, kVoiceCount> notes{};
  for (const routing::NoteVoice& n : routing::kNoteTable) notes[n.voice] = n.note;
  return notes;
}();

constexpr std::size_t kRows = 12;  // the accent row, then the eleven instruments

}  // namespace

std::vector<PatternHit> pattern_hits(const ParamSnapshot& snapshot, const PatternSnapshot& pattern,
                                     uint32_t bars) {
  std::vector<PatternHit> hits;
  for (uint32_t bar = 0; bar < bars; ++bar) {
    const bool b = snapshot.variation == 2 || (snapshot.variation == 1 && (bar & 1u) != 0);
    // B's rows follow A's twelve, and row 0 of each group is the accent, so instrument i reads
    // rows[i + 1].
    const uint16_t* rows = pattern.data() + (b ? kRows : 0);
    for (uint32_t step = 0; step < 16; ++step) {
      const auto bit = static_cast<uint16_t>(1u << step);
      const uint8_t velocity = (rows[0] & bit) != 0 ? kAccentVelocity : kPlainVelocity;
      for (std::size_t i = 0; i < kInstruments; ++i) {
        const float level = snapshot.knobs[i].level;
        // The square of a tiny level such as 1e-30 underflows to 0, so that row is skipped too, as
        // is a NaN level.
        if ((rows[i + 1] & bit) == 0 || !(level * level > 0.0f)) continue;  // as trigger sees it
        const routing::RowVoices voices = routing::kRowVoices[i];
        const uint8_t voice = snapshot.alt[i] ? voices.alternate : voices.plain;
        // Step 4 of bar 1 lands on tick (16 + 4) * 24 = 480.
        hits.push_back({(bar * 16 + step) * kTicksPerStep, kNoteOfVoice[voice], velocity});
      }
    }
  }
  return hits;
}

}  // namespace zumbak::render
