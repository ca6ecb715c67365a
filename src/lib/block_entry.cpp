#include "lib/block_entry.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "lib/parameter_table.h"
#include "lib/parameter_tempo.h"

namespace zumbak {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// A knob that an instrument does not have reads as 0.5.
constexpr float kAbsentKnob = 0.5f;

struct KnobSources {
  std::size_t level, tone, decay, snappy, tuning;
};

// The parameter behind each knob of each instrument, in instrument order.
constexpr std::array<KnobSources, kInstruments> kKnobSources = {{
    {param_index("bd_level"), param_index("bd_tone"), param_index("bd_decay"), kNone, kNone},
    {param_index("sd_level"), param_index("sd_tone"), kNone, param_index("sd_snappy"), kNone},
    {param_index("lt_level"), kNone, kNone, kNone, param_index("lt_tuning")},
    {param_index("mt_level"), kNone, kNone, kNone, param_index("mt_tuning")},
    {param_index("ht_level"), kNone, kNone, kNone, param_index("ht_tuning")},
    {param_index("rs_level"), kNone, kNone, kNone, kNone},
    {param_index("cp_level"), kNone, kNone, kNone, kNone},
    {param_index("cb_level"), kNone, kNone, kNone, kNone},
    {param_index("cy_level"), param_index("cy_tone"), param_index("cy_decay"), kNone, kNone},
    {param_index("oh_level"), kNone, param_index("oh_decay"), kNone, kNone},
    {param_index("ch_level"), kNone, kNone, kNone, kNone},
}};

// The switch that selects each instrument's alternate sound.
constexpr std::array<std::size_t, kInstruments> kAltSources = {
    kNone,
    kNone,
    param_index("lt_alt"),
    param_index("mt_alt"),
    param_index("ht_alt"),
    param_index("rs_alt"),
    param_index("cp_alt"),
    kNone,
    kNone,
    kNone,
    kNone,
};

// The value the engine reads: the plain value, unless the host modulates
// the parameter (the common case costs two relaxed loads and no call).
double engine_value(const ParameterSet& params, std::size_t index) {
  return params.modulation(index) == 0.0 ? params.plain(index) : params.engine_value(index);
}

float knob(const ParameterSet& params, std::size_t index) {
  return index == kNone ? kAbsentKnob : static_cast<float>(engine_value(params, index));
}

bool switch_on(const ParameterSet& params, std::size_t index) {
  return index != kNone && engine_value(params, index) > 0.5;
}

}  // namespace

uint8_t velocity_byte(float velocity) {
  const float v = std::round(velocity * 127.0f);
  if (!(v > 0.0f)) return 0;
  if (v >= 255.0f) return 255;
  return static_cast<uint8_t>(v);
}

uint32_t collect_note_triggers(NoteQueue& queue, NoteTriggerList& list) {
  uint32_t count = 0;
  NoteEvent event;
  while (queue.next(event)) {
    if (event.kind != NoteEvent::Kind::NoteOn || count == list.size()) continue;
    list[count++] = {event.offset, event.note, velocity_byte(event.velocity)};
  }
  return count;
}

ParamSnapshot take_param_snapshot(const ParameterSet& params, TempoCache& tempo) {
  ParamSnapshot s;
  for (std::size_t k = 0; k < kInstruments; ++k) {
    const KnobSources& src = kKnobSources[k];
    s.knobs[k] = VoiceKnobs{knob(params, src.level), knob(params, src.tone),
                            knob(params, src.decay), knob(params, src.snappy),
                            knob(params, src.tuning)};
    s.alt[k] = switch_on(params, kAltSources[k]);
  }
  s.accent = static_cast<float>(engine_value(params, param_index("ac_level")));
  s.master = static_cast<float>(engine_value(params, param_index("master")));
  s.tempo_bpm = tempo.bpm(engine_value(params, param_index("tempo")));
  const double variation = engine_value(params, param_index("variation"));
  s.variation = variation >= 2.0 ? 2 : variation >= 1.0 ? 1 : 0;
  s.run = switch_on(params, param_index("run"));
  return s;
}

ParamSnapshot take_param_snapshot(const ParameterSet& params) {
  TempoCache tempo;
  return take_param_snapshot(params, tempo);
}

PatternSnapshot take_pattern_snapshot(const PatternMemory& pattern) {
  PatternSnapshot s;
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = pattern.mask(i);
  return s;
}

}  // namespace zumbak
