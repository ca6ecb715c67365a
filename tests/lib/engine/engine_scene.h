#pragma once
// A small stage for driving the engine directly: a snapshot taken from a
// fresh parameter set, an empty pattern, an optional host position and a
// note list, and a probe that tells at which sample of the last block a voice
// slot was struck.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/engine/engine.h"
#include "lib/params/parameter_set.h"
#include "lib/plugin/block_entry.h"

namespace zumbak::testing {

// Voice slots by name.
enum Slot : uint8_t { BD, SD, LT, MT, HT, LC, MC, HC, RS, CL, CP, MA, CB, CY, OH, CH };

// Pattern rows by name (mask p * 12 + row).
enum Row : uint8_t { rAC, rBD, rSD, rLT, rMT, rHT, rRS, rCP, rCB, rCY, rOH, rCH };

inline ParamSnapshot default_snapshot() {
  ParameterSet params;
  return take_param_snapshot(params);
}

inline uint16_t steps_mask(std::initializer_list<int> steps) {
  uint16_t m = 0;
  for (int s : steps) m = static_cast<uint16_t>(m | (1u << s));
  return m;
}

struct Scene {
  explicit Scene(float rate = 48000.0f) : engine(rate) {}

  Engine engine;
  ParamSnapshot snapshot = default_snapshot();
  PatternSnapshot pattern{};
  std::optional<HostPosition> host;
  std::vector<NoteTrigger> notes;
  std::vector<float> out;
  uint32_t last_block = 0;

  void set_row(int pattern_index, Row row, std::initializer_list<int> steps) {
    pattern[pattern_index * 12 + row] = steps_mask(steps);
  }

  // Renders one block of n samples; the note list is played and then cleared.
  int32_t play(uint32_t n) {
    out.assign(n, -2.0f);
    last_block = n;
    const int32_t step = process_block(engine, out.data(), n, snapshot, pattern, host, notes.data(),
                                       static_cast<uint32_t>(notes.size()));
    notes.clear();
    return step;
  }

  // The sample of the last block at which the slot was last struck, if it
  // was struck in that block and still sounds.
  std::optional<uint32_t> struck_at(uint8_t slot) const {
    const DrumVoice& v = engine.voices[slot];
    if (!v.is_active() || v.position > last_block) return std::nullopt;
    return last_block - v.position;
  }

  // Which slots sound at the end of the last block.
  std::vector<uint8_t> sounding() const {
    std::vector<uint8_t> slots;
    for (uint8_t k = 0; k < 16; ++k) {
      if (engine.voices[k].is_active()) slots.push_back(k);
    }
    return slots;
  }
};

}  // namespace zumbak::testing
