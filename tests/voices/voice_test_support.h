#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "voices/families/drum_voice.h"
#include "voices/families/families.h"

namespace zumbak::testing {

inline constexpr VoiceKnobs kMiddleKnobs{1.0f, 0.5f, 0.5f, 0.5f, 0.5f};

inline std::vector<VoiceKind> all_kinds() {
  std::vector<VoiceKind> kinds;
  for (std::size_t i = 0; i < kVoiceCount; ++i) kinds.push_back(static_cast<VoiceKind>(i));
  return kinds;
}

// A fresh voice of one kind, straight from the pool.
inline DrumVoice fresh_voice(VoiceKind kind, float rate = 48000.0f) {
  return build_voices(rate)[static_cast<std::size_t>(kind)];
}

// Every sample the voice makes from here until it goes idle.
inline std::vector<float> render_to_end(DrumVoice& voice) {
  std::vector<float> out;
  while (voice.is_active()) out.push_back(voice.next_sample());
  return out;
}

// The whole record, byte for byte (the record has no padding before `kind`).
inline bool same_record(const DrumVoice& a, const DrumVoice& b) {
  constexpr std::size_t bytes = offsetof(DrumVoice, kind) + sizeof(VoiceKind);
  return std::memcmp(&a, &b, bytes) == 0;
}

inline bool same_bits(float a, float b) {
  return std::memcmp(&a, &b, sizeof(float)) == 0;
}

}  // namespace zumbak::testing
