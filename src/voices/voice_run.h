#pragma once

// The per-sample loop shared by every recipe. A recipe supplies a Run type
// that copies the state it needs out of the voice (so the loop works on
// locals), produces one sample per tick(position) and writes its state back
// in store(). The loop adds the completion test and the position count.

#include <algorithm>
#include <cstdint>

#include "voices/drum_voice.h"
#include "voices/recipe.h"
#include "voices/sine_stream.h"

namespace zumbak {

// The three envelopes every run carries, so the completion test sees them all.
struct RunEnvelopes {
  Envelope env_a;
  Envelope env_b;
  Envelope env_c;

  explicit RunEnvelopes(const DrumVoice& v) : env_a(v.env_a), env_b(v.env_b), env_c(v.env_c) {}

  void store_envelopes(DrumVoice& v) const {
    v.env_a = env_a;
    v.env_b = env_b;
    v.env_c = env_c;
  }

  bool all_settled() const { return env_a.settled() && env_b.settled() && env_c.settled(); }

  // Called before each chunk of at most kRunChunk samples; runs that compute
  // some of their work a chunk at a time do it here.
  void prepare(uint32_t) {}
};

inline constexpr uint32_t kRunChunk = kSineChunk;

// Renders up to n samples of an active voice through emit(i, sample). The
// voice ends when position reaches length, or after a sample rendered past
// samples(0.04) at which all three envelopes have settled.
template <class Run, class Emit>
inline void run_voice(DrumVoice& voice, uint32_t n, Emit emit) {
  uint32_t position = voice.position;
  uint32_t length = voice.length;
  if (position >= length) return;
  const uint32_t quiet_from = samples(0.04f, voice.sample_rate);
  const uint32_t count = std::min(n, length - position);
  Run run(voice);
  bool ended = false;
  for (uint32_t start = 0; start < count && !ended; start += kRunChunk) {
    const uint32_t chunk = std::min(count - start, kRunChunk);
    run.prepare(chunk);
    for (uint32_t i = start; i < start + chunk; ++i) {
      emit(i, run.tick(position));
      ++position;
      if (position - 1 > quiet_from && run.all_settled()) {
        length = 0;
        ended = true;
        break;
      }
    }
  }
  run.store(voice);
  voice.position = position;
  voice.length = length;
}

template <class Run>
void render_add_with(DrumVoice& voice, float* acc, uint32_t n) {
  run_voice<Run>(voice, n, [acc](uint32_t i, float s) { acc[i] += s; });
}

template <class Run>
float next_sample_with(DrumVoice& voice) {
  float out = 0.0f;
  run_voice<Run>(voice, 1, [&out](uint32_t, float s) { out = s; });
  return out;
}

// The recipe entry for a family's set-up and Run type.
template <class Run>
constexpr Recipe make_recipe(void (*set_up)(DrumVoice&, const VoiceKnobs&)) {
  return Recipe{set_up, &render_add_with<Run>, &next_sample_with<Run>};
}

}  // namespace zumbak
