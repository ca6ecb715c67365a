// The pattern as MIDI: which notes a pattern gives, and the file played back
// into the plug-in through its note input against the sequencer playing the
// same pattern.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "lib/engine/voice_routing.h"
#include "lib/params/parameter_set.h"
#include "lib/plugin/block_entry.h"
#include "lib/plugin/plugin.h"
#include "lib/plugin/span_note_queue.h"
#include "lib/state/state_document.h"
#include "presets/factory_presets.h"
#include "render/midi_file.h"
#include "render/pattern_hits.h"

namespace zumbak::testing {
namespace {

using namespace render;

// Rows of the pattern memory.
constexpr std::size_t AC = 0, BD = 1, SD = 2, LT = 3, RS = 6, OH = 10, CH = 11;

struct Hit {
  uint32_t step;
  uint8_t note, velocity;
  bool operator==(const Hit&) const = default;
};

std::vector<Hit> hits_of(const ParameterSet& params, uint32_t bars) {
  std::vector<Hit> out;
  for (const PatternHit& h :
       pattern_hits(take_param_snapshot(params), params.pattern().snapshot(), bars)) {
    out.push_back({h.tick / kTicksPerStep, h.note, h.velocity});
  }
  return out;
}

TEST(PatternHits, NotesFollowTheVariationTheAlternatesTheAccentAndTheLevels) {
  ParameterSet params;
  PatternMemory::Masks masks{};
  masks[AC] = 1u << 0;                // A: accent on step 0
  masks[BD] = (1u << 0) | (1u << 8);  // A: kick on 0 and 8
  masks[OH] = 1u << 4;                // A: open and closed hat together on 4
  masks[CH] = 1u << 4;
  masks[12 + LT] = 1u << 2;  // B: low tom on 2
  masks[12 + RS] = 1u << 3;  // B: rim shot on 3
  masks[12 + SD] = 1u << 5;  // B: snare on 5, level 0 below
  params.pattern().store(masks);
  params.set_plain(param_index("sd_level"), 0.0);

  const std::vector<Hit> a = {{0, 36, 127}, {4, 46, 96}, {4, 42, 96}, {8, 36, 96}};
  const std::vector<Hit> b_plain = {{2, 41, 96}, {3, 37, 96}};
  const std::vector<Hit> b_alt = {{2, 62, 96}, {3, 75, 96}};  // low conga, claves
  auto shifted = [](std::vector<Hit> hits, uint32_t bars) {
    for (Hit& h : hits) h.step += 16 * bars;
    return hits;
  };
  auto joined = [](std::vector<Hit> x, const std::vector<Hit>& y) {
    x.insert(x.end(), y.begin(), y.end());
    return x;
  };

  struct Case {
    const char* what;
    double variation;
    bool alternates;
    std::vector<Hit> two_bars;
  };
  const Case cases[] = {
      {"A twice", 0, false, joined(a, shifted(a, 1))},
      {"A then B", 1, false, joined(a, shifted(b_plain, 1))},
      {"B twice", 2, false, joined(b_plain, shifted(b_plain, 1))},
      {"B with its alternates", 2, true, joined(b_alt, shifted(b_alt, 1))},
  };
  for (const Case& c : cases) {
    params.set_plain(param_index("variation"), c.variation);
    params.set_plain(param_index("lt_alt"), c.alternates ? 1.0 : 0.0);
    params.set_plain(param_index("rs_alt"), c.alternates ? 1.0 : 0.0);
    EXPECT_EQ(hits_of(params, 2), c.two_bars) << c.what;
  }
}

// What a MIDI file holds for playback: its tempo, its note-ons in order,
// and how long each note sounds on a receiver that takes the events in the
// file's order and honours note-offs: a note-off ends the note it finds
// sounding, a note-on of a note still sounding ends the old one and starts
// anew, and a note-off that finds none is passed over.
struct MidiNotes {
  uint32_t division = 0;
  uint32_t tempo_us = 0;
  struct On {
    uint64_t tick;
    uint8_t note, velocity;
  };
  std::vector<On> ons;
  std::vector<std::optional<uint64_t>> lengths;  // per note-on; none: never ended
};

// A reader of format 0 files as far as these files go: meta events, note
// on and note off, no running status. Nothing when the bytes do not read.
std::optional<MidiNotes> read_midi(const std::vector<std::uint8_t>& b) {
  auto be = [&](std::size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
  };
  if (b.size() < 22 || std::string(b.begin(), b.begin() + 4) != "MThd" || be(8, 2) != 0) {
    return std::nullopt;
  }
  MidiNotes m;
  m.division = be(12, 2);
  std::size_t at = 22;
  const std::size_t end = at + be(18, 4);
  if (end > b.size()) return std::nullopt;
  uint64_t tick = 0;
  std::array<std::optional<std::size_t>, 128> sounding{};  // the note-on sounding, per note
  const auto stop = [&](uint8_t note) {
    if (const std::optional<std::size_t> k = sounding[note & 0x7f]) {
      m.lengths[*k] = tick - m.ons[*k].tick;
      sounding[note & 0x7f].reset();
    }
  };
  while (at < end) {
    uint32_t delta = 0;
    do delta = (delta << 7) | (b[at] & 0x7f);
    while (b[at++] & 0x80);
    tick += delta;
    const uint8_t status = b[at++];
    if (status == 0xff) {
      const uint8_t type = b[at++];
      const uint8_t length = b[at++];
      if (type == 0x51) m.tempo_us = be(at, 3);
      at += length;
    } else if ((status & 0xf0) == 0x90 && b[at + 1] > 0) {
      stop(b[at]);
      sounding[b[at] & 0x7f] = m.ons.size();
      m.ons.push_back({tick, b[at], b[at + 1]});
      m.lengths.emplace_back();
      at += 2;
    } else if ((status & 0xf0) == 0x80 || (status & 0xf0) == 0x90) {
      stop(b[at]);
      at += 2;
    } else {
      return std::nullopt;
    }
  }
  return m;
}

// Renders `frames` samples in blocks of `block`, with the given notes
// (sample, note, velocity) or none. When `triggers` is given, it receives per
// voice the samples at which the voice was triggered.
std::vector<float> render(const std::string_view document, bool run, double rate,
                          std::size_t frames, uint32_t block,
                          const std::vector<MidiNotes::On>& notes_at_samples,
                          std::array<std::vector<uint64_t>, kVoiceCount>* triggers = nullptr) {
  Plugin plugin;
  EXPECT_TRUE(load_state(*plugin.params(), document));
  plugin.params()->set_plain(param_index("run"), run ? 1.0 : 0.0);
  plugin.initialise(rate);
  plugin.reset();
  std::vector<float> out(frames), left(block), right(block);
  float* channels[] = {left.data(), right.data()};
  std::size_t next = 0;
  for (std::size_t done = 0; done < frames; done += block) {
    const auto n = static_cast<uint32_t>(std::min<std::size_t>(block, frames - done));
    std::vector<NoteEvent> events;
    for (; next < notes_at_samples.size() && notes_at_samples[next].tick < done + n; ++next) {
      const MidiNotes::On& on = notes_at_samples[next];
      events.push_back({NoteEvent::Kind::NoteOn, static_cast<uint32_t>(on.tick - done), on.note,
                        static_cast<float>(on.velocity) / 127.0f});
    }
    std::array<uint32_t, kVoiceCount> edits{};
    for (std::size_t v = 0; v < kVoiceCount; ++v) edits[v] = plugin.engine().voices[v].edits;
    SpanNoteQueue queue(events);
    plugin.process(channels, 2, n, Transport{}, queue);
    std::copy_n(left.begin(), n, out.begin() + static_cast<long>(done));
    for (std::size_t v = 0; triggers != nullptr && v < kVoiceCount; ++v) {
      const DrumVoice& voice = plugin.engine().voices[v];
      // A trigger in this block restarted the voice; a choke alone did not.
      if (voice.edits != edits[v] && voice.position <= n && voice.position < voice.length) {
        (*triggers)[v].push_back(done + n - voice.position);
      }
    }
  }
  return out;
}

// The file, played into the plug-in's notes, against the sequencer playing
// the preset. The notes are first put exactly where the sequencer triggered
// the same sounds: then the mapping (notes, velocities against the accent,
// alternates, the order within a step and so the hi-hat choke) must give
// the very same samples. The file's own timing is measured against those
// samples apart: it differs by one sample now and then, for two reasons,
// both about timing rather than sound. The file's tempo is a whole number of
// microseconds per quarter note (124 BPM: 483871 us, 0.04 ppm slow), and the
// internal clock adds its position block by block, so a step that falls
// exactly on a block boundary may land in the last half sample of the block
// before, where the sequencer triggers it a sample early.
TEST(PatternMidi, EachPresetsFilePlayedIntoTheNotesSoundsLikeTheSequencer) {
  const double rate = 48000.0;
  const uint32_t bars = 2;  // A and B where the variation alternates
  for (const FactoryPreset& preset : factory_presets()) {
    ParameterSet params;
    ASSERT_TRUE(load_state(params, preset.document));
    const ParamSnapshot snapshot = take_param_snapshot(params);
    const auto hits = pattern_hits(snapshot, params.pattern().snapshot(), bars);
    const std::optional<MidiNotes> midi =
        read_midi(midi_file(hits, bars * 16 * kTicksPerStep, snapshot.tempo_bpm, preset.name));
    ASSERT_TRUE(midi) << preset.key;
    ASSERT_EQ(midi->division, kTicksPerQuarter);

    const double step_samples = 15.0 * rate / snapshot.tempo_bpm;
    // Up to just before the first step after the last bar, which could fire
    // a sample early.
    const auto frames = static_cast<std::size_t>(std::llround(bars * 16 * step_samples) - 2);
    std::array<std::vector<uint64_t>, kVoiceCount> triggers;
    const std::vector<float> sequencer =
        render(preset.document, true, rate, frames, 32, {}, &triggers);

    // The k-th note of a sound goes where the sequencer triggered that sound
    // the k-th time.
    std::array<std::size_t, kVoiceCount> used{};
    std::vector<MidiNotes::On> aligned;
    int off_by_one = 0, further = 0;
    for (const MidiNotes::On& on : midi->ons) {
      const uint8_t voice = routing::voice_of_note(on.note);
      ASSERT_NE(voice, routing::kNoVoice) << preset.key;
      ASSERT_LT(used[voice], triggers[voice].size()) << preset.key << " note " << int(on.note);
      const uint64_t at = triggers[voice][used[voice]++];
      aligned.push_back({at, on.note, on.velocity});
      const double seconds = static_cast<double>(on.tick) * midi->tempo_us / 1e6 / midi->division;
      const int64_t apart = std::llabs(std::llround(seconds * rate) - static_cast<int64_t>(at));
      off_by_one += apart == 1;
      further += apart > 1;
    }
    for (std::size_t v = 0; v < kVoiceCount; ++v) {
      EXPECT_EQ(used[v], triggers[v].size())
          << preset.key << ": a hit without its note, voice " << v;
    }
    std::ranges::stable_sort(aligned, {}, &MidiNotes::On::tick);
    EXPECT_EQ(render(preset.document, false, rate, frames, 256, aligned), sequencer) << preset.key;
    EXPECT_EQ(further, 0) << preset.key;
    std::printf("%-20s %3zu notes, %d of them a sample away from the sequencer's step\n",
                std::string(preset.key).c_str(), midi->ons.size(), off_by_one);
  }
}

TEST(PatternMidi, ThePatternsFileMadeAsItGoesIsTheFileOfItsHits) {
  for (const FactoryPreset& preset : factory_presets()) {
    ParameterSet params;
    ASSERT_TRUE(load_state(params, preset.document));
    const ParamSnapshot snapshot = take_param_snapshot(params);
    for (const uint32_t bars : {1u, 2u, 3u, 8u}) {
      const auto hits = pattern_hits(snapshot, params.pattern().snapshot(), bars);
      EXPECT_EQ(pattern_midi(params, bars, preset.name),
                midi_file(hits, bars * 16 * kTicksPerStep, snapshot.tempo_bpm, preset.name))
          << preset.key << ", " << bars << " bars";
    }
  }
}

TEST(PatternMidi, EveryNoteOfEachPresetSoundsForOneStep) {
  // A note on two steps in a row ends and starts at one tick: the note-off
  // must come first, or a receiver that honours it ends the new note at once.
  const uint32_t bars = 4;
  for (const FactoryPreset& preset : factory_presets()) {
    ParameterSet params;
    ASSERT_TRUE(load_state(params, preset.document));
    const ParamSnapshot snapshot = take_param_snapshot(params);
    const auto hits = pattern_hits(snapshot, params.pattern().snapshot(), bars);
    const std::optional<MidiNotes> midi =
        read_midi(midi_file(hits, bars * 16 * kTicksPerStep, snapshot.tempo_bpm, preset.name));
    ASSERT_TRUE(midi) << preset.key;
    ASSERT_EQ(midi->ons.size(), hits.size()) << preset.key;
    int cut = 0;
    for (std::size_t k = 0; k < midi->ons.size(); ++k) {
      cut += midi->lengths[k] != std::optional<uint64_t>(kTicksPerStep);
    }
    EXPECT_EQ(cut, 0) << preset.key << ": of " << midi->ons.size()
                      << " notes, these do not sound for one step";
  }
}

}  // namespace
}  // namespace zumbak::testing
