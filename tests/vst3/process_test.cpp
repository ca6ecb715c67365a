// Processing through VST3 process data against the plug-in core driven
// directly: the module must turn the process context, note events and
// parameter queues into exactly the inputs the core takes, sample for
// sample, and shrug off a host's bad input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/params/parameter_set.h"
#include "lib/plugin/plugin.h"
#include "lib/state/state_document.h"
#include "support/host_number.h"
#include "support/host_pattern_document.h"
#include "support/queue_fixture.h"
#include "support/refused_outputs.h"
#include "support/vst3/hosted_vst3.h"
#include "support/vst3/vst3_module.h"

namespace zumbak::testing {
namespace {

using namespace vst3;

struct HostClock {
  bool playing = true;
  double tempo = 0.0;
  double beats = 0.0;
  int64_t samples = 0;
  std::optional<std::pair<double, double>> cycle;
  bool cycle_active = true;  // the host's cycle switch, beside the valid bounds
};

struct Note {
  int32_t offset;
  int16_t pitch;
  float velocity;  // 0: a note-on that counts as a note-off
};

struct Change {
  const char* id;
  std::vector<ValueQueue::Point> points;  // the last one counts
};

struct Block {
  int32_t frames = 0;
  std::optional<HostClock> clock;  // absent: no process context
  std::vector<Note> notes;
  std::vector<Change> changes;
};

// About four seconds of blocks of uneven sizes. The host plays from beat
// 3.37 with a cycle over beats 4 to 8 for two and a half seconds and then
// stops; `run` switches the sequencer's own clock on; the last second comes
// without any context. Notes and automation of `master`, `tempo`, `run` and
// `variation` are spread over it.
std::vector<Block> scenario(double rate) {
  const int32_t sizes[] = {1, 64, 333, 512, 0, 1024, 700, 2048, 4096, 17, 1500, 999, 256, 3000};
  const double tempo = 128.0;
  const double cycle_start = 4.0, cycle_end = 8.0;
  double beats = 3.37;
  int64_t samples = 0;
  std::vector<Block> blocks;
  for (std::size_t k = 0; static_cast<double>(samples) < 4 * rate; ++k) {
    Block b;
    b.frames = sizes[k % std::size(sizes)];
    const double t = static_cast<double>(samples) / rate;
    if (t < 3.0) b.clock = HostClock{t < 2.5, tempo, beats, samples, {{cycle_start, cycle_end}}};
    if (t < 2.5) {
      beats += b.frames / rate * tempo / 60.0;
      if (beats >= cycle_end) beats -= cycle_end - cycle_start;
    }
    switch (k) {
      case 1:
        b.notes = {{0, 36, 1.0f}};
        break;
      case 2:
        b.notes = {{10, 38, 100 / 127.0f}, {300, 42, 0.5f}};
        break;
      case 3:
        b.notes = {{5, 46, 0.0f}, {7, 46, 99 / 127.0f}};
        break;
      case 6:
        b.changes = {{"master", {{0, 0.9}, {100, 0.5}}}};
        break;
      case 9:
        b.notes = {{3, 49, 0.79f}, {3, 37, 0.3f}};
        break;
      case 20:
        b.changes = {{"tempo", {{b.frames / 2, 0.7}}}, {"variation", {{0, 0.5}}}};
        break;
      default:
        break;
    }
    if (t >= 2.7 && t < 2.8) b.changes.push_back({"run", {{0, 1.0}}});
    if (t >= 3.2 && t < 3.3) {
      b.changes.push_back({"variation", {{0, 1.0}}});
      b.notes.push_back({b.frames / 2, 56, 1.0f});
    }
    if (t >= 3.5 && t < 3.6) b.changes.push_back({"master", {{0, 0.9}}});
    blocks.push_back(b);
    samples += b.frames;
  }
  return blocks;
}

ProcessContext vst3_context(const HostClock& c, double rate) {
  ProcessContext ctx{};
  ctx.state = ProcessContext::kTempoValid | ProcessContext::kProjectTimeMusicValid |
              ProcessContext::kBarPositionValid | ProcessContext::kTimeSigValid |
              ProcessContext::kCycleValid;
  if (c.playing) ctx.state |= ProcessContext::kPlaying;
  ctx.sample_rate = rate;
  ctx.project_time_samples = c.samples;
  ctx.project_time_music = c.beats;
  ctx.bar_position_music = std::floor(c.beats / 4.0) * 4.0;
  ctx.tempo = c.tempo;
  ctx.time_sig_numerator = 4;
  ctx.time_sig_denominator = 4;
  if (c.cycle) {
    if (c.cycle_active) ctx.state |= ProcessContext::kCycleActive;
    ctx.cycle_start_music = c.cycle->first;
    ctx.cycle_end_music = c.cycle->second;
  }
  return ctx;
}

Transport core_transport(const HostClock& c) {
  Transport t;
  t.playing = c.playing;
  t.tempo_bpm = c.tempo;
  t.position_beats = c.beats;
  t.position_samples = c.samples;
  if (c.cycle && c.cycle_active) t.loop_beats = BeatRange{c.cycle->first, c.cycle->second};
  return t;
}

// The core, driven directly with what a block means.
class CoreRig {
 public:
  explicit CoreRig(double rate) {
    core_.initialise(rate);
    core_.reset();
  }

  ParameterSet& params() { return *core_.params(); }

  void process(StereoBlock& out, const Block& b) {
    for (const Change& c : b.changes) {
      if (const auto i = params().find_host_number(host_number_of(c.id))) {
        params().set_normalised(*i, c.points.back().value);
      }
    }
    std::vector<NoteEvent> notes;
    for (const Note& n : b.notes) {
      if (n.velocity > 0.0f)
        notes.push_back({NoteEvent::Kind::NoteOn, static_cast<uint32_t>(n.offset),
                         static_cast<uint8_t>(n.pitch), n.velocity});
    }
    VectorQueue queue(std::move(notes));
    float* channels[2] = {out.left.data(), out.right.data()};
    const Transport transport = b.clock ? core_transport(*b.clock) : Transport{};
    core_.process(channels, 2, static_cast<uint32_t>(b.frames), transport, queue);
  }

 private:
  Plugin core_;
};

tresult process_vst3(HostedVst3& host, StereoBlock& out, const Block& b, double rate) {
  Vst3EventList events;
  for (const Note& n : b.notes) {
    events.note_on(n.offset, n.pitch, n.velocity);
    events.note_off(n.offset + 1, n.pitch);
  }
  ParameterChanges changes;
  for (const Change& c : b.changes) changes.add(host_number_of(c.id), c.points);
  std::optional<ProcessContext> context;
  if (b.clock) context = vst3_context(*b.clock, rate);
  return host.process(out, &events, &changes, context ? &*context : nullptr);
}

// Index of the first sample that differs, or -1.
long first_difference(const std::vector<float>& a, const std::vector<float>& b) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && !(std::isnan(a[i]) && std::isnan(b[i]))) return static_cast<long>(i);
  }
  return a.size() == b.size() ? -1 : static_cast<long>(a.size());
}

class Vst3Process : public ::testing::TestWithParam<double> {};

TEST_P(Vst3Process, EqualsTheCoreDrivenDirectlySampleForSample) {
  const double rate = GetParam();
  Vst3Module module;
  HostedVst3 host(module);
  ASSERT_TRUE(host.bring_up(rate, 1024));  // some blocks are larger than announced
  CoreRig rig(rate);
  ASSERT_EQ(host.load(kHostPatternDocument), kResultOk);
  ASSERT_TRUE(load_state(rig.params(), kHostPatternDocument));

  double energy = 0.0;
  int64_t at = 0;
  for (const Block& b : scenario(rate)) {
    StereoBlock got(static_cast<uint32_t>(b.frames)), want(static_cast<uint32_t>(b.frames));
    ASSERT_EQ(process_vst3(host, got, b, rate), kResultOk);
    rig.process(want, b);
    ASSERT_EQ(first_difference(got.left, want.left), -1) << "block at sample " << at;
    ASSERT_EQ(first_difference(got.right, want.right), -1) << "block at sample " << at;
    for (float s : got.left) {
      ASSERT_TRUE(std::isfinite(s));
      energy += static_cast<double>(s) * s;
    }
    at += b.frames;
  }
  EXPECT_GT(energy, 1.0);  // the scenario is heard, not compared in silence
}

TEST(Vst3Transport, AValidCycleThatIsSwitchedOffIsNoLoop) {
  // The host plays on through beat 8 with valid cycle bounds of 4.5 to 8
  // but its cycle switched off: the sequencer must play on too, not jump
  // back to step 18 at step 32.
  const double rate = 48000.0, tempo = 128.0;
  std::vector<Block> blocks;
  double beats = 7.0;
  int64_t samples = 0;
  for (int k = 0; k < 40; ++k) {
    Block b;
    b.frames = 1024;
    b.clock = HostClock{true, tempo, beats, samples, {{4.5, 8.0}}, false};
    blocks.push_back(b);
    beats += b.frames / rate * tempo / 60.0;
    samples += b.frames;
  }
  ASSERT_GT(beats, 8.5);

  const auto render_core = [&](bool cycle_active) {
    CoreRig rig(rate);
    EXPECT_TRUE(load_state(rig.params(), kHostPatternDocument));
    std::vector<float> mono;
    for (Block b : blocks) {
      b.clock->cycle_active = cycle_active;
      StereoBlock out(static_cast<uint32_t>(b.frames));
      rig.process(out, b);
      mono.insert(mono.end(), out.left.begin(), out.left.end());
    }
    return mono;
  };
  Vst3Module module;
  HostedVst3 host(module);
  ASSERT_TRUE(host.bring_up(rate, 1024));
  ASSERT_EQ(host.load(kHostPatternDocument), kResultOk);
  std::vector<float> got;
  for (const Block& b : blocks) {
    StereoBlock out(static_cast<uint32_t>(b.frames));
    ASSERT_EQ(process_vst3(host, out, b, rate), kResultOk);
    got.insert(got.end(), out.left.begin(), out.left.end());
  }
  const std::vector<float> played_on = render_core(false);
  EXPECT_EQ(first_difference(got, played_on), -1);
  EXPECT_NE(first_difference(render_core(true), played_on), -1);  // a loop would be heard
}

INSTANTIATE_TEST_SUITE_P(Rates, Vst3Process, ::testing::Values(44100.0, 48000.0, 96000.0, 30011.0));

class Vst3BadInput : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(host.bring_up(kRate, 256)); }

  double value(const char* id) { return host.controller->getParamNormalized(host_number_of(id)); }

  static constexpr double kRate = 48000.0;
  Vst3Module module;
  HostedVst3 host{module};
  CoreRig rig{kRate};
};

TEST_F(Vst3BadInput, ParameterQueuesApplyOnlyAFiniteLastPoint) {
  ParameterChanges changes;
  changes.add(host_number_of("master"), {{0, 0.3}, {10, 1.5}});  // held within 0..1
  changes.add(host_number_of("bd_level"), {{0, 0.3}, {10, NAN}});
  changes.add(host_number_of("sd_level"), {{0, INFINITY}});
  changes.add(host_number_of("cy_tone"), {{0, -2.0}});
  changes.add(host_number_of("run"), {});
  changes.add(12345, {{0, 1.0}});
  // Two queues for one parameter: the later one's value counts, if usable.
  changes.add(host_number_of("cy_decay"), {{0, 0.2}});
  changes.add(host_number_of("oh_decay"), {{0, 0.4}});
  changes.add(host_number_of("cy_decay"), {{0, 0.7}});
  changes.add(host_number_of("oh_decay"), {{0, NAN}});
  // A flush: no samples, no buffers.
  ProcessData data{};
  data.symbolic_sample_size = kSample32;
  data.input_parameter_changes = &changes;
  ASSERT_EQ(host.processor->process(data), kResultOk);
  EXPECT_EQ(value("master"), 1.0);
  EXPECT_NEAR(value("bd_level"), 0.8, 1e-7);
  EXPECT_NEAR(value("sd_level"), 0.8, 1e-7);
  EXPECT_EQ(value("cy_tone"), 0.0);
  EXPECT_EQ(value("run"), 0.0);
  EXPECT_NEAR(value("cy_decay"), 0.7, 1e-7);
  EXPECT_NEAR(value("oh_decay"), 0.4, 1e-7);
}

TEST_F(Vst3BadInput, NotesOutsideTheBlockPlayAtItsEdges) {
  ASSERT_EQ(host.load(kHostPatternDocument), kResultOk);
  Vst3EventList events;
  events.note_on(5000, 36, 1.0f);  // past the block: its last sample
  events.note_on(-20, 38, 0.9f);   // before it: its first sample
  events.note_on(3, 200, 1.0f);    // no such note
  events.note_on(3, 42, 1.0f, 1);  // no such bus
  events.note_on(4, 46, NAN);      // no velocity: a note-off
  events.note_on(4, 56, 7.0f);     // held at full velocity
  Block as_meant;
  as_meant.frames = 64;
  as_meant.notes = {{63, 36, 1.0f}, {0, 38, 0.9f}, {4, 56, 1.0f}};

  StereoBlock got(64), want(64);
  ASSERT_EQ(host.process(got, &events), kResultOk);
  rig.process(want, as_meant);
  EXPECT_EQ(got.left, want.left);
  for (int k = 0; k < 3; ++k) {
    StereoBlock more(512), more_want(512);
    ASSERT_EQ(host.process(more), kResultOk);  // twice the announced maximum
    rig.process(more_want, Block{512, {}, {}, {}});
    EXPECT_EQ(more.left, more_want.left);
    EXPECT_EQ(more.right, more_want.right);
  }
}

// A bus the plug-in cannot play into goes out silent and the block is
// refused; the next good block plays as ever.
TEST_F(Vst3BadInput, BuffersItCannotUseAreSilencedAndRefused) {
  for (const RefusedOutputCase& c : kRefusedOutputCases) {
    RefusedOutputs outputs(c, 32);
    AudioBusBuffers bus{};
    bus.num_channels = static_cast<int32_t>(c.claimed);
    bus.channel_buffers32 = outputs.pointers();
    ProcessData data{};
    data.symbolic_sample_size = kSample32;
    data.num_samples = 32;
    data.num_outputs = 1;
    data.outputs = &bus;
    EXPECT_EQ(host.processor->process(data), kInvalidArgument) << c.what;
    EXPECT_TRUE(outputs.as_expected());
    StereoBlock good(32);
    EXPECT_EQ(host.process(good), kResultOk) << c.what;
  }
}

TEST_F(Vst3BadInput, BlocksWithoutOutputsOrOfOtherSampleSizes) {
  ProcessData data{};
  data.symbolic_sample_size = kSample32;
  data.num_samples = 32;
  EXPECT_EQ(host.processor->process(data), kResultOk);  // no bus: nothing to write
  data.symbolic_sample_size = kSample64;
  EXPECT_EQ(host.processor->process(data), kInvalidArgument);
  data.symbolic_sample_size = kSample32;
  data.num_samples = -1;
  EXPECT_EQ(host.processor->process(data), kInvalidArgument);
}

// Lists whose counts a host gets wrong: 2^31 - 1 events and 10^8 parameter
// queues, none of which can be had. The block asks once for each list and
// goes on, instead of asking billions of times.
class CountedEvents final : public HostObject<IEventList> {
 public:
  int32_t getEventCount() override { return 0x7fffffff; }
  tresult getEvent(int32_t, Event&) override {
    ++asked;
    return kResultFalse;
  }
  tresult addEvent(Event&) override { return kResultFalse; }
  int64_t asked = 0;
};

class CountedChanges final : public HostObject<IParameterChanges> {
 public:
  int32_t getParameterCount() override { return 100000000; }
  IParamValueQueue* getParameterData(int32_t) override {
    ++asked;
    return nullptr;
  }
  IParamValueQueue* addParameterData(const ParamID&, int32_t&) override { return nullptr; }
  int64_t asked = 0;
};

TEST_F(Vst3BadInput, ListsThatClaimMoreThanTheyHoldEndAtTheFirstGap) {
  CountedEvents events;
  CountedChanges changes;
  StereoBlock got(64), want(64);
  ASSERT_EQ(host.process(got, &events, &changes), kResultOk);
  EXPECT_EQ(events.asked, 1);
  EXPECT_EQ(changes.asked, 1);
  rig.process(want, Block{64, {}, {}, {}});
  EXPECT_EQ(got.left, want.left);
}

}  // namespace
}  // namespace zumbak::testing
