#include "lib/block_entry.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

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

// The knob reads as a flat list: parameter, instrument, knob field.
struct KnobRead {
  std::size_t param;
  std::size_t instrument;
  float VoiceKnobs::*knob;
};

constexpr std::size_t count_knob_reads() {
  std::size_t n = 0;
  for (const KnobSources& k : kKnobSources) {
    for (std::size_t p : {k.level, k.tone, k.decay, k.snappy, k.tuning}) n += p != kNone;
  }
  return n;
}

constexpr auto kKnobReads = [] {
  std::array<KnobRead, count_knob_reads()> reads{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < kInstruments; ++i) {
    const KnobSources& k = kKnobSources[i];
    const std::pair<std::size_t, float VoiceKnobs::*> fields[] = {
        {k.level, &VoiceKnobs::level},   {k.tone, &VoiceKnobs::tone},
        {k.decay, &VoiceKnobs::decay},   {k.snappy, &VoiceKnobs::snappy},
        {k.tuning, &VoiceKnobs::tuning}};
    for (const auto& [param, field] : fields) {
      if (param != kNone) reads[n++] = {param, i, field};
    }
  }
  return reads;
}();

// A snapshot before any parameter is read: every knob absent.
constexpr ParamSnapshot blank_snapshot() {
  ParamSnapshot s{};
  for (VoiceKnobs& k : s.knobs) k = {kAbsentKnob, kAbsentKnob, kAbsentKnob, kAbsentKnob, kAbsentKnob};
  return s;
}
constexpr ParamSnapshot kBlankSnapshot = blank_snapshot();

// Every parameter's value as the engine reads it: the plain value, or, for
// a parameter that the host modulates, the modulated one. Without any
// modulation this is one pass of relaxed loads and no calls.
void read_engine_values(const ParameterSet& params, EngineValues& values) {
  uint64_t modulated = 0;
  for (std::size_t i = 0; i < kParamCount; ++i) {
    values[i] = params.plain(i);
    modulated |= std::bit_cast<uint64_t>(params.modulation(i));
  }
  if (modulated == 0) return;
  for (std::size_t i = 0; i < kParamCount; ++i) {
    if (params.modulation(i) != 0.0) values[i] = params.engine_value(i);
  }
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

namespace {

ParamSnapshot build_snapshot(const EngineValues& v) {
  ParamSnapshot s = kBlankSnapshot;
  for (const KnobRead& r : kKnobReads) s.knobs[r.instrument].*r.knob = static_cast<float>(v[r.param]);
  for (std::size_t k = 0; k < kInstruments; ++k) {
    s.alt[k] = kAltSources[k] != kNone && v[kAltSources[k]] > 0.5;
  }
  s.accent = static_cast<float>(v[param_index("ac_level")]);
  s.master = static_cast<float>(v[param_index("master")]);
  s.tempo_bpm = tempo_bpm(v[param_index("tempo")]);
  const double variation = v[param_index("variation")];
  s.variation = variation >= 2.0 ? 2 : variation >= 1.0 ? 1 : 0;
  s.run = v[param_index("run")] > 0.5;
  return s;
}

}  // namespace

ParamSnapshot take_param_snapshot(const ParameterSet& params) {
  EngineValues v;
  read_engine_values(params, v);
  return build_snapshot(v);
}

const ParamSnapshot& SnapshotReader::read(const ParameterSet& params) {
  // A write that lands after the count was taken is read now or, at the
  // latest, in the next block, which finds the count moved.
  const uint64_t changes = params.changes();
  if (valid_ && changes == changes_) return snapshot_;
  changes_ = changes;
  EngineValues v;
  read_engine_values(params, v);
  if (!valid_ || std::memcmp(v.data(), values_.data(), sizeof v) != 0) {
    values_ = v;
    snapshot_ = build_snapshot(v);
    valid_ = true;
  }
  return snapshot_;
}

PatternSnapshot take_pattern_snapshot(const PatternMemory& pattern) {
  PatternSnapshot s;
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = pattern.mask(i);
  return s;
}

}  // namespace zumbak
