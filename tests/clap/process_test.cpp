// Processing through CLAP events against the plug-in core driven directly:
// the module must turn the host's transport, notes of both dialects and
// parameter automation into exactly the inputs the core takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/params/parameter_set.h"
#include "lib/plugin/plugin.h"
#include "lib/state/state_document.h"
#include "support/clap/hosted_plugin.h"
#include "support/clap/memory_streams.h"
#include "support/host_number.h"
#include "support/host_pattern_document.h"
#include "support/queue_fixture.h"
#include "support/refused_outputs.h"

namespace zumbak::testing {
namespace {

// Renders one scenario twice, through the module with CLAP events and through the core with its
// own inputs, and requires the same samples bit for bit. `scenario` builds neutral blocks;
// `clap_events` and `clap_transport` translate them for the module, while `core_notes`,
// `core_transport` and `apply_core_changes` do so for the core. A new kind of input therefore
// needs both translations. Further tests drive the module with unusable buffers, odd event lists
// and a state load during playback, where the core again serves as the reference.
constexpr double kRate = 44100.0;
constexpr double kFixedOne = 2147483648.0;  // 2^31: one beat or one second

struct HostClock {
  bool playing = true;
  double tempo = 128.0;
  int64_t beats = 0;    // fixed point, as the host sends it
  int64_t seconds = 0;  // fixed point
  std::optional<std::pair<int64_t, int64_t>> loop_beats;
  bool loop_active = true;     // the host's loop flag, beside the loop fields
  bool beats_timeline = true;  // false: the host gives seconds only
};

// One note for either dialect: CLAP notes use `velocity` and MIDI notes use `byte`, and the other
// field is ignored.
struct Note {
  enum class Dialect { Clap, Midi } dialect;
  uint32_t offset;
  uint8_t key;
  double velocity;   // CLAP dialect
  uint8_t byte = 0;  // MIDI dialect; 0 is a note-off
};

struct Change {
  const char* id;
  double value;  // in the host's units
};

// Everything one process call receives. `frames` may be 0. `values` replace a parameter's value,
// while `mods` set an offset beside it.
struct Block {
  uint32_t frames = 0;
  std::optional<HostClock> clock;  // absent: no transport at all
  std::vector<Note> notes;
  std::vector<Change> values;
  std::vector<Change> mods;
};

// About five seconds of host blocks of uneven sizes. The host plays from
// beat 3.37 with a loop over beats 4 to 8 for three seconds and then stops;
// the sequencer's own clock takes over when `run` is switched on; the last
// second comes without any transport. Notes of both dialects and automation
// of `master`, `tempo`, `run` and `variation` are spread over it.
std::vector<Block> scenario(double rate) {
  // The sizes repeat every 14 blocks and include 0 and 1, so events and clock also meet empty and
  // single-frame blocks.
  const uint32_t sizes[] = {1, 64, 333, 512, 0, 1024, 700, 2048, 4096, 17, 1500, 999, 256, 3000};
  const double tempo = 128.0;
  const double loop_start = 4.0, loop_end = 8.0;
  double beats = 3.37;
  std::vector<Block> blocks;
  uint32_t start = 0;
  for (std::size_t k = 0; start < 5 * rate; ++k) {
    Block b;
    b.frames = sizes[k % std::size(sizes)];
    const double t = static_cast<double>(start) / rate;
    // `t` is the time at which the block starts, so a block belongs as a whole to the phase it
    // starts in.
    if (t < 4.0) {
      HostClock c;
      c.playing = t < 3.0;
      c.tempo = tempo;
      c.beats = std::llround(beats * kFixedOne);
      // The seconds are derived from the beats: 3.37 beats at 128 BPM are 3.37 * 60 / 128 = 1.58
      // seconds. Both timelines thus jump together when the loop wraps.
      c.seconds = std::llround(beats * 60.0 / tempo * kFixedOne);
      c.loop_beats = {std::llround(loop_start * kFixedOne), std::llround(loop_end * kFixedOne)};
      b.clock = c;
    }
    if (t < 3.0) {
      // The position moves on after the clock was written, so each block carries its start. 512
      // frames at 44100 Hz add 512 / 44100 * 128 / 60 = 0.0248 beats. From three seconds on it
      // stands still, as with a stopped host.
      beats += b.frames / rate * tempo / 60.0;
      // Subtracting the loop's length keeps the overshoot: 8.01 becomes 4.01, not 4. A block may
      // therefore cross the loop end in its middle, and the sequencer has to wrap there too. The
      // three seconds cover 6.4 beats, enough for one wrap.
      if (beats >= loop_end) beats -= loop_end - loop_start;
    }
    // The early events are tied to block numbers because the size at each number is known: block 2
    // has 333 frames, so offsets 10 and 300 both fit. Changing `sizes` means checking these
    // offsets again.
    switch (k) {
      case 1:
        b.notes.push_back({Note::Dialect::Clap, 0, 36, 1.0});
        break;
      case 2:
        b.notes.push_back({Note::Dialect::Midi, 10, 38, 0.0, 100});
        b.notes.push_back({Note::Dialect::Clap, 300, 42, 0.5});
        break;
      case 3:
        // A velocity byte of 0 followed by a real hit on the same key: the first must stay silent
        // and the second must sound.
        b.notes.push_back({Note::Dialect::Midi, 5, 46, 0.0, 0});
        b.notes.push_back({Note::Dialect::Midi, 7, 46, 0.0, 99});
        break;
      case 6:
        b.values.push_back({"master", 0.5});
        break;
      case 9:
        b.mods.push_back({"master", -0.2});
        b.notes.push_back({Note::Dialect::Clap, 3, 49, 0.79});
        break;
      case 20:
        b.values.push_back({"tempo", 0.7});
        // Ends the modulation begun in block 9. It holds over all the blocks between, which tests
        // that it outlasts the block it came in.
        b.mods.push_back({"master", 0.0});
        break;
      default:
        break;
    }
    // Every block that starts within the window sends the value again, so the number of repeats
    // depends on the sample rate.
    if (t >= 3.2 && t < 3.3) b.values.push_back({"run", 1});
    if (t >= 3.6 && t < 3.7) {
      b.values.push_back({"variation", 1});
      b.notes.push_back({Note::Dialect::Midi, b.frames / 2, 56, 0.0, 127});
    }
    if (t >= 4.5 && t < 4.6) b.values.push_back({"master", 0.9});
    blocks.push_back(b);
    start += b.frames;
  }
  return blocks;
}

clap::EventTransport clap_transport(const HostClock& c) {
  clap::EventTransport t{};
  t.header = event_header(clap::kEventTransport, sizeof t, 0);
  t.flags = clap::kTransportHasTempo | clap::kTransportHasSecondsTimeline |
            clap::kTransportHasTimeSignature;
  if (c.beats_timeline) t.flags |= clap::kTransportHasBeatsTimeline;
  if (c.playing) t.flags |= clap::kTransportIsPlaying;
  t.song_pos_beats = c.beats;
  t.song_pos_seconds = c.seconds;
  t.tempo = c.tempo;
  if (c.loop_beats) {
    if (c.loop_active) t.flags |= clap::kTransportIsLoopActive;
    t.loop_start_beats = c.loop_beats->first;
    t.loop_end_beats = c.loop_beats->second;
    const auto seconds = [&](int64_t fixed_beats) {
      return std::llround(static_cast<double>(fixed_beats) * 60.0 / c.tempo);
    };
    t.loop_start_seconds = seconds(c.loop_beats->first);
    t.loop_end_seconds = seconds(c.loop_beats->second);
  }
  t.tsig_num = 4;
  t.tsig_denom = 4;
  return t;
}

EventList clap_events(const Block& b) {
  EventList events;
  // The changes sit a third and a quarter into the block, yet `render_core` sets them before the
  // whole block. The renders can match only if the module applies parameter events ahead of the
  // block's audio, whatever their offset.
  for (const Change& c : b.values) events.param_value(b.frames / 3, host_number_of(c.id), c.value);
  for (const Change& c : b.mods) events.param_mod(b.frames / 4, host_number_of(c.id), c.value);
  for (const Note& n : b.notes) {
    if (n.dialect == Note::Dialect::Clap) {
      events.note_on(n.offset, n.key, n.velocity);
      // The note-off one frame later has no counterpart in `core_notes`, so the comparison also
      // proves that it does not cut the sound short.
      events.note_off(n.offset + 1, n.key);
    } else {
      // 0x99 is the note-on status 0x90 with channel index 9 in the low bits.
      events.midi(n.offset, 0x99, n.key, n.byte);  // channel 10
    }
  }
  return events;
}

std::vector<NoteEvent> core_notes(const Block& b) {
  std::vector<NoteEvent> out;
  for (const Note& n : b.notes) {
    NoteEvent e;
    e.kind = NoteEvent::Kind::NoteOn;
    e.offset = n.offset;
    e.note = n.key;
    if (n.dialect == Note::Dialect::Clap) {
      e.velocity = static_cast<float>(n.velocity);
    } else if (n.byte == 0) {
      continue;  // a MIDI note-on with velocity 0 is a note-off
    } else {
      // MIDI velocity is scaled by 127, so 127 gives exactly 1 and 100 gives about 0.787. The
      // division is done in float because the result has to match bit for bit.
      e.velocity = static_cast<float>(n.byte) / 127.0f;
    }
    out.push_back(e);
  }
  return out;
}

Transport core_transport(const std::optional<HostClock>& c) {
  Transport t;
  if (!c) return t;
  t.playing = c->playing;
  t.tempo_bpm = c->tempo;
  if (c->beats_timeline) t.position_beats = static_cast<double>(c->beats) / kFixedOne;
  t.position_seconds = static_cast<double>(c->seconds) / kFixedOne;
  if (c->loop_beats && c->loop_active) {
    t.loop_beats = BeatRange{static_cast<double>(c->loop_beats->first) / kFixedOne,
                             static_cast<double>(c->loop_beats->second) / kFixedOne};
  }
  return t;
}

void apply_core_changes(const Block& b, ParameterSet& params) {
  for (const Change& c : b.values) {
    // The lookup is dereferenced without a check, so the scenario may name existing parameters
    // only.
    const std::size_t i = *params.find_host_number(host_number_of(c.id));
    // The core takes 0 to 1 where the host sends its own units: `variation` 1 of 2 becomes 0.5,
    // while `master` with a maximum of 1 stays as it is.
    params.set_normalised(i, c.value / max_plain(kParams[i]));
  }
  for (const Change& c : b.mods) {
    // The amount is passed on undivided. The scenario modulates `master` alone, whose range is 0
    // to 1, so both scales agree.
    params.set_modulation(*params.find_host_number(host_number_of(c.id)), c.value);
  }
}

// Renders the scenario through the module; both channels, block by block.
struct Render {
  std::vector<float> left, right;
  std::vector<clap::ProcessStatus> statuses;
};

// If set-up fails the result stays empty, which the callers catch by checking sizes before they
// compare. The pattern document is loaded before activation, just as `render_core` loads it before
// `initialise`.
Render render_module(const std::vector<Block>& blocks, double rate, bool with_noise) {
  ClapModule module;
  FakeHost host;
  HostedPlugin plugin(module, host);
  Render r;
  if (!plugin.init() || !plugin.load(framed(std::string(kHostPatternDocument)))) return r;
  if (!plugin.activate(rate) || !plugin.start_processing()) return r;
  for (const Block& b : blocks) {
    EventList events = clap_events(b);
    if (with_noise) {
      // Zero volume, all notes off, full pitch bend down and the rest would be plainly audible if
      // obeyed. They come with every block, so a single one taking effect would spoil the
      // comparison.
      events.midi(0, 0xb0, 7, 0);     // volume control change
      events.midi(0, 0xb9, 123, 0);   // all notes off
      events.midi(1, 0xe0, 0, 0);     // pitch bend down
      events.midi(1, 0xc0, 5, 0);     // program change
      events.midi(2, 0xd0, 100, 0);   // channel pressure
      events.midi(2, 0xa9, 36, 127);  // polyphonic key pressure
      clap::EventNoteExpression x{};
      x.header = event_header(clap::kEventNoteExpression, sizeof x, 0);
      x.expression_id = clap::kNoteExpressionVolume;
      // In CLAP, -1 for note and key is the wildcard, so this volume of 0 addresses every note and
      // would silence them if it were applied.
      x.note_id = -1;
      x.key = -1;
      x.value = 0.0;
      events.add(x);
    }
    // The optional owns the transport until the process call below has returned, since the plug-in
    // is handed a pointer into it.
    const std::optional<clap::EventTransport> t =
        b.clock ? std::optional(clap_transport(*b.clock)) : std::nullopt;
    StereoBlock out(b.frames);
    r.statuses.push_back(plugin.process(out, events, t ? &*t : nullptr));
    r.left.insert(r.left.end(), out.left.begin(), out.left.end());
    r.right.insert(r.right.end(), out.right.begin(), out.right.end());
  }
  return r;
}

std::vector<float> render_core(const std::vector<Block>& blocks, double rate) {
  Plugin core;
  ParameterSet& params = *core.params();
  if (!load_state(params, kHostPatternDocument)) return {};
  // `initialise` and then `reset`, after the state is in place: this is the start the module's
  // activation has to equal.
  core.initialise(rate);
  core.reset();
  std::vector<float> mono;
  for (const Block& b : blocks) {
    // Changes go in before `process`, so they hold for the block from its first frame.
    apply_core_changes(b, params);
    VectorQueue notes(core_notes(b));
    std::vector<float> left(b.frames), right(b.frames);
    float* channels[2] = {left.data(), right.data()};
    core.process(channels, 2, b.frames, core_transport(b.clock), notes);
    // One channel is enough as the reference, because the test separately requires the module's
    // two channels to be equal.
    mono.insert(mono.end(), left.begin(), left.end());
  }
  return mono;
}

// Sums the squares over [from, to) and stops at the end of the samples, so a range past the end is
// allowed and adds nothing. A result of 0 means silence.
double energy(const std::vector<float>& samples, std::size_t from, std::size_t to) {
  double e = 0;
  for (std::size_t i = from; i < to && i < samples.size(); ++i) e += samples[i] * samples[i];
  return e;
}

// The same scenario at common and odd sample rates.
class ClapProcess : public ::testing::TestWithParam<double> {};

TEST_P(ClapProcess, EventsDriveTheCoreExactlyAsItsOwnInputsDo) {
  const double rate = GetParam();
  const std::vector<Block> blocks = scenario(rate);
  const Render module = render_module(blocks, rate, false);
  const std::vector<float> core = render_core(blocks, rate);
  ASSERT_FALSE(core.empty());
  // Equal lengths have to be certain before the loop reads both vectors with the same index. An
  // empty module render from a failed set-up ends here.
  ASSERT_EQ(module.left.size(), core.size());

  std::size_t first_difference = core.size();
  for (std::size_t i = 0; i < core.size(); ++i) {
    // Compares bits, not values: 0.0 and -0.0 count as different, and equal NaNs as the same.
    // Stopping at the first difference gives a useful index in the message.
    if (std::memcmp(&module.left[i], &core[i], sizeof(float)) != 0) {
      first_difference = i;
      break;
    }
  }
  ASSERT_EQ(first_difference, core.size())
      << "module " << module.left[first_difference] << " core " << core[first_difference];
  EXPECT_EQ(module.right, module.left);
  for (clap::ProcessStatus s : module.statuses) EXPECT_EQ(s, clap::kProcessContinue);

  // The scenario is heard in each of its parts: host playback, the stopped
  // host after `run` is switched on, and no transport at all.
  const auto at = [rate](double seconds) { return static_cast<std::size_t>(seconds * rate); };
  // Two silent renders would also be identical, so each phase has to contain sound. The later
  // ranges begin at 3.3 and 4.1 seconds, shortly after the change they look at.
  EXPECT_GT(energy(core, 0, at(3.0)), 0.0);
  EXPECT_GT(energy(core, at(3.3), at(4.0)), 0.0);
  EXPECT_GT(energy(core, at(4.1), at(5.0)), 0.0);
}

TEST_P(ClapProcess, ControlChangesAndOtherMidiHaveNoEffect) {
  const std::vector<Block> blocks = scenario(GetParam());
  const Render plain = render_module(blocks, GetParam(), false);
  const Render noisy = render_module(blocks, GetParam(), true);
  // Two failed renders would both be empty and compare equal, so one of them is checked first.
  ASSERT_FALSE(plain.left.empty());
  EXPECT_EQ(noisy.left, plain.left);
  EXPECT_EQ(noisy.right, plain.right);
}

TEST(ClapTransport, LoopFieldsWithoutTheLoopFlagAreNoLoop) {
  // The host plays on through beat 8 with loop fields of 4.5 to 8 filled in
  // but its loop switched off: the sequencer must play on too, not jump
  // back to step 18 at step 32.
  for (const bool beats_timeline : {true, false}) {
    SCOPED_TRACE(beats_timeline ? "beats and seconds" : "seconds only");
    std::vector<Block> blocks;
    double beats = 7.0;
    const double tempo = 128.0;
    for (int k = 0; k < 40; ++k) {
      Block b;
      b.frames = 1024;
      HostClock c;
      c.tempo = tempo;
      c.beats = std::llround(beats * kFixedOne);
      c.seconds = std::llround(beats * 60.0 / tempo * kFixedOne);
      c.loop_beats = {std::llround(4.5 * kFixedOne), std::llround(8.0 * kFixedOne)};
      c.loop_active = false;
      c.beats_timeline = beats_timeline;
      b.clock = c;
      blocks.push_back(b);
      beats += b.frames / kRate * tempo / 60.0;
    }
    ASSERT_GT(beats, 8.5);
    const Render module = render_module(blocks, kRate, false);
    const std::vector<float> played_on = render_core(blocks, kRate);
    ASSERT_FALSE(played_on.empty());
    EXPECT_TRUE(module.left == played_on);

    // The same blocks with the loop on do sound otherwise.
    for (Block& b : blocks) b.clock->loop_active = true;
    EXPECT_FALSE(render_core(blocks, kRate) == played_on);
  }
}

// 37799.5 is no whole number, which catches a rate that is rounded or kept as an integer on one of
// the two paths.
INSTANTIATE_TEST_SUITE_P(Rates, ClapProcess,
                         ::testing::Values(44100.0, 48000.0, 96000.0, 22050.0, 37799.5));

class ClapBuffers : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(plugin.bring_up(48000.0)); }

  // Builds the process call by hand so that the pointer and the port count can disagree, as the
  // refusal tests need. Whatever is not set stays zero, so there is no transport and no output
  // event list.
  clap::ProcessStatus process(clap::AudioBuffer* outputs, uint32_t count, uint32_t frames) {
    clap::Process p{};
    p.frames_count = frames;
    p.audio_outputs = outputs;
    p.audio_outputs_count = count;
    p.in_events = events.input();
    host.role = ThreadRole::Audio;
    return plugin.plugin()->process(plugin.plugin(), &p);
  }

  ClapModule module;
  FakeHost host;
  HostedPlugin plugin{module, host};
  EventList events;
};

// A port the plug-in cannot play into goes out silent, with the error
// status; the next good block plays as ever.
TEST_F(ClapBuffers, BuffersItCannotUseAreSilencedAndRefused) {
  for (const RefusedOutputCase& c : kRefusedOutputCases) {
    // `events` is not cleared between cases, so the list grows by a note each time. The same list
    // goes to the refused block and to the good one after it.
    events.note_on(0, 36, 1.0);
    RefusedOutputs outputs(c, 64);
    // `claimed` is the channel count the host states, which comes from the case and not from the
    // pointers that are really there.
    clap::AudioBuffer buffer{outputs.pointers(), nullptr, c.claimed, 0, 0};
    EXPECT_EQ(process(&buffer, 1, 64), clap::kProcessError) << c.what;
    EXPECT_TRUE(outputs.as_expected());
    StereoBlock good(64);
    EXPECT_EQ(plugin.process(good, events), clap::kProcessContinue) << c.what;
  }
}

TEST_F(ClapBuffers, MissingOrExtraPortsAreRefusedWithSilence) {
  EXPECT_EQ(process(nullptr, 0, 64), clap::kProcessError);
  // One port is claimed but the array is null, so the count alone must not lead the plug-in to
  // read it.
  EXPECT_EQ(process(nullptr, 1, 64), clap::kProcessError);
  StereoBlock first(64), second(64);
  float* first_channels[2] = {first.left.data(), first.right.data()};
  float* second_channels[2] = {second.left.data(), second.right.data()};
  clap::AudioBuffer two[2] = {{first_channels, nullptr, 2, 0, 0},
                              {second_channels, nullptr, 2, 0, 0}};
  EXPECT_EQ(process(two, 2, 64), clap::kProcessError);
  // A refusal silences both ports, not just the first, so a host that plays them regardless gets
  // zeros.
  for (const auto* channel : {&first.left, &first.right, &second.left, &second.right}) {
    EXPECT_EQ(*channel, std::vector<float>(64, 0.0f));
  }
}

// An event list whose size a host gets wrong (2^32 - 1 events, none of which
// can be had): each pass over it (parameters, then notes) asks once and goes
// on, instead of asking billions of times.
TEST_F(ClapBuffers, AnEventListThatClaimsMoreThanItHoldsEndsAtTheFirstGap) {
  // A C event list whose `ctx` leads back to the counter, since the two functions are static.
  // Every request is counted and answered with null.
  struct Counted {
    int64_t asked = 0;
    clap::InputEvents list{this, &Counted::size, &Counted::get};
    static uint32_t size(const clap::InputEvents*) { return 0xffffffffu; }
    static const clap::EventHeader* get(const clap::InputEvents* l, uint32_t) {
      ++static_cast<Counted*>(l->ctx)->asked;
      return nullptr;
    }
  } counted;
  StereoBlock out(64);
  EXPECT_EQ(plugin.process(out, &counted.list), clap::kProcessContinue);
  EXPECT_EQ(counted.asked, 2);
}

TEST_F(ClapBuffers, EmptyBlocksAndNoEventListAreFine) {
  StereoBlock empty(0);
  EXPECT_EQ(plugin.process(empty, events), clap::kProcessContinue);
  // Filled with 7 beforehand, so zeros afterwards prove that the plug-in wrote every frame and did
  // not simply leave the buffer alone.
  std::vector<float> left(32, 7.0f), right(32, 7.0f);
  float* channels[2] = {left.data(), right.data()};
  clap::AudioBuffer buffer{channels, nullptr, 2, 0, 0};
  // `in_events` stays null: a block without any event list has to render normally and report no
  // error.
  clap::Process p{};
  p.frames_count = 32;
  p.audio_outputs = &buffer;
  p.audio_outputs_count = 1;
  host.role = ThreadRole::Audio;
  EXPECT_EQ(plugin.plugin()->process(plugin.plugin(), &p), clap::kProcessContinue);
  EXPECT_EQ(left, std::vector<float>(32, 0.0f));
  EXPECT_EQ(right, left);
}

TEST(ClapStateLoad, LoadIntoAnActivePluginRestartsTheEngineAtTheNextBlock) {
  ClapModule module;
  FakeHost host;
  HostedPlugin plugin(module, host);
  ASSERT_TRUE(plugin.bring_up(kRate));
  // Saved before a note has played or a value has changed. Loading it later leaves the parameters
  // as they were, so the engine's restart is the one effect that can be heard.
  const std::vector<unsigned char> fresh = plugin.save();

  Plugin core;
  core.initialise(kRate);
  core.reset();

  // A long cymbal is ringing in both when the state is loaded.
  EventList events;
  events.note_on(0, 49, 1.0);
  std::vector<NoteEvent> core_events = {{NoteEvent::Kind::NoteOn, 0, 49, 1.0f}};
  std::vector<float> core_left(512), core_right(512);
  float* channels[2] = {core_left.data(), core_right.data()};
  // The note is in the first block alone; four blocks of 512 frames are about 46 ms at 44100 Hz.
  // Comparing each block shows that both engines are in step before the load.
  for (int k = 0; k < 4; ++k) {
    StereoBlock out(512);
    plugin.process(out, k == 0 ? events : EventList());
    VectorQueue notes(k == 0 ? core_events : std::vector<NoteEvent>());
    core.process(channels, 2, 512, Transport{}, notes);
    ASSERT_EQ(out.left, core_left) << k;
  }
  // The last block must still sound. If the cymbal had died away already, silence after the load
  // would prove nothing.
  ASSERT_GT(energy(core_left, 0, 512), 0.0);

  ASSERT_TRUE(plugin.load(fresh));
  // Spells out what the load is expected to do to the module's engine: the same two calls that
  // start a core from nothing.
  core.initialise(kRate);
  core.reset();
  StereoBlock out(512);
  plugin.process(out, EventList());
  VectorQueue none;
  core.process(channels, 2, 512, Transport{}, none);
  EXPECT_EQ(out.left, core_left);
  // Without a restart the cymbal's tail would run on into this block, so exact silence is the
  // proof that the old sound was dropped.
  EXPECT_EQ(energy(out.left, 0, 512), 0.0);
}

// Qtractor's transport while it loops beats 0.25 .. 5.0 at 97 BPM, replayed
// block by block as it came (tests/clap/fixtures): the host sets no loop
// flag and jumps back between blocks. The closed hi-hat on step 3 (beat 0.5)
// sounds once in every pass, at the sample its position puts it on.
struct RecordedBlock {
  uint32_t frames = 0;
  uint32_t flags = 0;
  double beats = 0.0;
  double seconds = 0.0;
  double tempo = 0.0;
};

std::vector<RecordedBlock> recorded_transport(const std::string& path) {
  std::vector<RecordedBlock> blocks;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    RecordedBlock b;
    if (std::sscanf(line.c_str(), "frames=%u flags=%x beats=%lf sec=%lf tempo=%lf", &b.frames,
                    &b.flags, &b.beats, &b.seconds, &b.tempo) == 5) {
      blocks.push_back(b);
    }
  }
  return blocks;
}

TEST(ClapRecordedTransport, QtractorLoopPlaysTheFirstStepAfterTheLoopStartEveryPass) {
  const std::vector<RecordedBlock> blocks =
      recorded_transport(std::string(ZUMBAK_CLAP_FIXTURES) + "/qtractor-loop-transport.txt");
  ASSERT_GT(blocks.size(), 300u);
  const double rate = 48000.0;
  ClapModule module;
  FakeHost host;
  HostedPlugin plugin(module, host);
  ASSERT_TRUE(plugin.init());
  // The closed hi-hat alone, on step 3.
  ASSERT_TRUE(plugin.load(framed(R"({"params":{},"fields":{"pattern":)"
                                 R"("[[0,0,0,0,0,0,0,0,0,0,0,4],[0,0,0,0,0,0,0,0,0,0,0,0]]"}})")));
  ASSERT_TRUE(plugin.activate(rate) && plugin.start_processing());

  std::vector<float> out_left;
  std::vector<std::size_t> expected;  // where beat 0.5 falls in the replay
  int passes = 0;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const RecordedBlock& b = blocks[k];
    clap::EventTransport t{};
    t.header = event_header(clap::kEventTransport, sizeof t, 0);
    t.flags = b.flags;
    t.song_pos_beats = std::llround(b.beats * kFixedOne);
    t.song_pos_seconds = std::llround(b.seconds * kFixedOne);
    t.tempo = b.tempo;
    t.tsig_num = 4;
    t.tsig_denom = 4;
    if (k == 0 || b.beats < blocks[k - 1].beats) ++passes;
    const double end = b.beats + b.frames * b.tempo / (60.0 * rate);
    if (b.beats <= 0.5 && end > 0.5) {
      expected.push_back(out_left.size() +
                         static_cast<std::size_t>((0.5 - b.beats) * 60.0 * rate / b.tempo));
    }
    StereoBlock out(b.frames);
    ASSERT_EQ(plugin.process(out, EventList(), &t), clap::kProcessContinue);
    out_left.insert(out_left.end(), out.left.begin(), out.left.end());
  }
  ASSERT_EQ(passes, 3);
  ASSERT_EQ(expected.size(), 3u);

  const auto peak = [&](std::size_t from, std::size_t to) {
    float p = 0.0f;
    for (std::size_t i = from; i < to && i < out_left.size(); ++i) {
      p = std::max(p, std::fabs(out_left[i]));
    }
    return p;
  };
  for (std::size_t pass = 0; pass < expected.size(); ++pass) {
    const std::size_t at = expected[pass];
    EXPECT_GT(peak(at, at + 480), 0.05f) << "pass " << pass + 1 << " at sample " << at;
    EXPECT_EQ(peak(at - 4800, at - 2), 0.0f) << "pass " << pass + 1;
  }
}

}  // namespace
}  // namespace zumbak::testing
