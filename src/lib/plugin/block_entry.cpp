#include "lib/plugin/block_entry.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "lib/params/kit_controls.h"
#include "lib/params/parameter_table.h"
#include "lib/params/parameter_tempo.h"

namespace zumbak {

namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// A knob that an instrument does not have reads as 0.5.
constexpr float kAbsentKnob = 0.5f;

// The knob reads as a flat list: parameter, instrument, knob field; and
// the switch behind each instrument's alternate sound. Both follow the
// kit's controls.
struct KnobRead {
  std::size_t param;
  std::size_t instrument;
  float VoiceKnobs::*knob;
};

constexpr std::size_t count_knob_reads() {
  std::size_t n = 0;
  for (const KitControl& c : kKitControls) n += c.knob.has_value();
  return n;
}

constexpr auto kKnobReads = [] {
  std::array<KnobRead, count_knob_reads()> reads{};
  std::size_t n = 0;
  for (const KitControl& c : kKitControls) {
    if (c.knob) reads[n++] = {*find_param(c.id), c.instrument, knob_info(*c.knob).field};
  }
  return reads;
}();

constexpr std::array<std::size_t, kInstruments> kAltSources = [] {
  std::array<std::size_t, kInstruments> sources{};
  for (std::size_t& s : sources) s = kNone;
  for (const KitControl& c : kKitControls) {
    if (!c.knob) sources[c.instrument] = *find_param(c.id);
  }
  return sources;
}();

// A snapshot before any parameter is read: every knob absent.
constexpr ParamSnapshot blank_snapshot() {
  ParamSnapshot s{};
  for (VoiceKnobs& k : s.knobs)
    k = {kAbsentKnob, kAbsentKnob, kAbsentKnob, kAbsentKnob, kAbsentKnob};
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
  for (const KnobRead& r : kKnobReads)
    s.knobs[r.instrument].*r.knob = static_cast<float>(v[r.param]);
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
