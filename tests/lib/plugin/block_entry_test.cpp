// What the block entry makes of the host's hand-over: note triggers,
// the host position and the snapshots.

#include "lib/plugin/block_entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lib/params/parameter_table.h"
#include "lib/plugin/transport.h"
#include "support/queue_fixture.h"

namespace zumbak::testing {
namespace {

// The velocity is scaled by 127 and then rounded: 0.5 gives 63.5 and goes up to 64, 0.78 gives
// 99.06 and 0.79 gives 100.33. The clamp is to the byte's range and not to 127, so 3.0 (381) ends
// at 255. NaN must come out as 0.
TEST(BlockEntry, VelocityByteRoundsHalvesAwayAndHoldsTheRange) {
  const std::pair<float, uint8_t> cases[] = {
      {1.0f, 127}, {0.5f, 64},  {0.78f, 99}, {0.79f, 100},
      {0.0f, 0},   {3.0f, 255}, {-1.0f, 0},  {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& [velocity, byte] : cases) {
    EXPECT_EQ(velocity_byte(velocity), byte) << velocity;
  }
}

// Each note-on is preceded by an event of another kind, 400 events in all. Those others must not
// use up places in the list, or fewer than 128 notes would arrive. The queue has to be drained
// past the 128th note as well.
TEST(BlockEntry, KeepsTheFirst128NoteOnsAndEmptiesTheQueue) {
  std::vector<NoteEvent> events;
  for (uint32_t i = 0; i < 200; ++i) {
    events.push_back(VectorQueue::other(i, 36));
    events.push_back(VectorQueue::note_on(i, static_cast<uint8_t>(i % 128), 1.0f));
  }
  VectorQueue queue(events);
  NoteTriggerList list{};
  ASSERT_EQ(collect_note_triggers(queue, list), 128u);
  EXPECT_TRUE(queue.empty());
  // Time and key both equal i for the first 128 notes, so a skipped, repeated or reordered entry
  // shows at once.
  for (uint32_t i = 0; i < 128; ++i) {
    EXPECT_EQ(list[i].timing, i);
    EXPECT_EQ(list[i].note, i);
    EXPECT_EQ(list[i].velocity, 127);
  }
}

struct TransportCase {
  const char* name;
  Transport transport;
  // Empty when the transport gives the sequencer no host position to follow.
  std::optional<HostPosition> expected;
};

// Position and loop are each taken from beats first, then seconds, then samples. One Transport is
// changed step by step within each group and copied into the case list, so the order of the lines
// below matters.
TEST(BlockEntry, TransportBecomesAHostPosition) {
  const double rate = 48000.0;
  std::vector<TransportCase> cases;
  {
    Transport t;
    t.playing = true;
    t.tempo_bpm = 120.0;
    t.position_beats = 2.5;
    // A decoy: 99 seconds at 120 BPM would be beat 198, so using it in place of the beats would
    // show.
    t.position_seconds = 99.0;
    cases.push_back({"beats first", t, HostPosition{2.5, 120.0, std::nullopt}});
    t.playing = false;
    cases.push_back({"not playing", t, std::nullopt});
    t.playing = true;
    // The beat position is still set here; without a tempo it is not enough.
    t.tempo_bpm.reset();
    cases.push_back({"no tempo", t, std::nullopt});
  }
  {
    Transport t;
    t.playing = true;
    t.tempo_bpm = 90.0;
    t.position_seconds = 3.0;
    cases.push_back({"seconds only", t, HostPosition{3.0 * 90.0 / 60.0, 90.0, std::nullopt}});
    t.position_seconds.reset();
    // 72000 samples at 48 kHz are 1.5 seconds, which at 90 BPM is beat 2.25.
    t.position_samples = 72000;
    cases.push_back({"samples only", t, HostPosition{72000 / rate * 90.0 / 60.0, 90.0, {}}});
    t.position_samples.reset();
    cases.push_back({"no position", t, std::nullopt});
  }
  {
    Transport t;
    t.playing = true;
    t.tempo_bpm = 120.0;
    t.position_beats = 0.0;
    // Samples 24000 to 96000 are 0.5 to 2 seconds, so beats 1 to 4. The finer sources are added on
    // top without removing this one, and each has to win over those already there.
    t.loop_samples = SampleRange{24000, 96000};
    cases.push_back(
        {"loop in samples", t,
         HostPosition{0.0, 120.0,
                      BeatRange{24000 / rate * 120.0 / 60.0, 96000 / rate * 120.0 / 60.0}}});
    t.loop_seconds = SecondRange{1.0, 3.0};
    cases.push_back(
        {"loop in seconds before samples", t, HostPosition{0.0, 120.0, BeatRange{2.0, 6.0}}});
    t.loop_beats = BeatRange{4.0, 8.0};
    cases.push_back({"loop in beats first", t, HostPosition{0.0, 120.0, BeatRange{4.0, 8.0}}});
  }
  for (const TransportCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<HostPosition> got = host_position(c.transport, rate);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (!got) continue;
    // Plain equality is enough because the converted values, such as 4.5, 2.25, 1 and 4, are exact
    // in binary.
    EXPECT_EQ(got->beats, c.expected->beats);
    EXPECT_EQ(got->tempo_bpm, c.expected->tempo_bpm);
    ASSERT_EQ(got->loop_beats.has_value(), c.expected->loop_beats.has_value());
    if (got->loop_beats) {
      EXPECT_EQ(got->loop_beats->start, c.expected->loop_beats->start);
      EXPECT_EQ(got->loop_beats->end, c.expected->loop_beats->end);
    }
  }
}

// First the float parameters get distinct values and the switches stay at their defaults, then the
// switches are turned on. The two snapshots together show that each field reads its own parameter.
TEST(BlockEntry, SnapshotFillsKnobsAltsAndSwitchesFromTheParameters) {
  ParameterSet params;
  // Give every parameter its own value so that a mixed-up source shows.
  for (std::size_t i = 0; i < kParamCount; ++i) {
    if (kParams[i].kind == ParamKind::Float) params.set_plain(i, 0.01 * static_cast<double>(i + 1));
  }
  // Looks the id up at run time and narrows to float, as the snapshot's fields are floats. A
  // misspelt id gives -1, which matches none of the positive values set above.
  auto p = [&](std::string_view id) {
    for (std::size_t i = 0; i < kParamCount; ++i) {
      if (kParams[i].id == id) return static_cast<float>(params.engine_value(i));
    }
    return -1.0f;
  };
  const ParamSnapshot s = take_param_snapshot(params);
  struct Row {
    const char* level;
    const char* tone;
    const char* decay;
    const char* snappy;
    const char* tuning;
  };
  // The order is that of the knobs array, so a row's place here is its index there. A null marks a
  // control the instrument does not have.
  const Row rows[11] = {
      {"bd_level", "bd_tone", "bd_decay", nullptr, nullptr},
      {"sd_level", "sd_tone", nullptr, "sd_snappy", nullptr},
      {"lt_level", nullptr, nullptr, nullptr, "lt_tuning"},
      {"mt_level", nullptr, nullptr, nullptr, "mt_tuning"},
      {"ht_level", nullptr, nullptr, nullptr, "ht_tuning"},
      {"rs_level", nullptr, nullptr, nullptr, nullptr},
      {"cp_level", nullptr, nullptr, nullptr, nullptr},
      {"cb_level", nullptr, nullptr, nullptr, nullptr},
      {"cy_level", "cy_tone", "cy_decay", nullptr, nullptr},
      {"oh_level", nullptr, "oh_decay", nullptr, nullptr},
      {"ch_level", nullptr, nullptr, nullptr, nullptr},
  };
  // A control that does not exist is expected to read as the middle value 0.5, not as 0.
  auto value = [&](const char* id) { return id ? p(id) : 0.5f; };
  for (int k = 0; k < 11; ++k) {
    SCOPED_TRACE(rows[k].level);
    EXPECT_EQ(s.knobs[k].level, value(rows[k].level));
    EXPECT_EQ(s.knobs[k].tone, value(rows[k].tone));
    EXPECT_EQ(s.knobs[k].decay, value(rows[k].decay));
    EXPECT_EQ(s.knobs[k].snappy, value(rows[k].snappy));
    EXPECT_EQ(s.knobs[k].tuning, value(rows[k].tuning));
    EXPECT_FALSE(s.alt[k]);
  }
  EXPECT_EQ(s.accent, p("ac_level"));
  EXPECT_EQ(s.master, p("master"));
  EXPECT_FALSE(s.run);
  EXPECT_EQ(s.variation, 0);

  // These are the five instruments with an alternate sound; they sit at indices 2 to 6 of the alt
  // array, which is where the trues are expected below.
  const char* alts[] = {"lt_alt", "mt_alt", "ht_alt", "rs_alt", "cp_alt"};
  for (std::size_t i = 0; i < kParamCount; ++i) {
    for (const char* a : alts) {
      if (kParams[i].id == a) params.set_normalised(i, 1.0);
    }
    if (kParams[i].id == "run") params.set_normalised(i, 1.0);
    // The variation has two steps, so the top of its normalised range is the value 2.
    if (kParams[i].id == "variation") params.set_normalised(i, 1.0);
  }
  const ParamSnapshot on = take_param_snapshot(params);
  EXPECT_EQ(on.alt, (std::array<bool, 11>{false, false, true, true, true, true, true, false, false,
                                          false, false}));
  EXPECT_TRUE(on.run);
  EXPECT_EQ(on.variation, 2);
}

// One reader is kept across the whole test, so a change it failed to notice would leave the values
// of an earlier read in place.
TEST(BlockEntry, SnapshotReaderFollowsEveryChange) {
  ParameterSet params;
  SnapshotReader reader;
  EXPECT_EQ(reader.read(params).knobs[0].level, 0.8f);
  params.set_normalised(param_index("bd_level"), 0.25);
  EXPECT_EQ(reader.read(params).knobs[0].level, 0.25f);
  // Modulation is added to the stored value: 0.25 + 0.5 = 0.75. Setting it back to 0 below brings
  // 0.25 back, so the stored value was not overwritten.
  params.set_modulation(param_index("bd_level"), 0.5);
  EXPECT_EQ(reader.read(params).knobs[0].level, 0.75f) << "the host's modulation counts";
  params.set_modulation(param_index("bd_level"), 0.0);
  // Two changes now lie between reads, the cleared modulation and this switch, and a single read
  // must pick up both.
  params.set_normalised(param_index("lt_alt"), 1.0);
  const ParamSnapshot& s = reader.read(params);
  EXPECT_EQ(s.knobs[0].level, 0.25f);
  EXPECT_TRUE(s.alt[2]);
  params.set_plain(param_index("tempo"), 1.0);
  EXPECT_EQ(reader.read(params).tempo_bpm, 300.0f);
}

// Position 0.5 is 30 times the square root of 10, about 94.868. The comparison is a near one
// because the power is not exact in float.
TEST(BlockEntry, TempoParameterMapsToThirtyTimesTenToTheX) {
  ParameterSet params;
  const std::pair<double, float> cases[] = {{0.0, 30.0f}, {0.5, 94.868332f}, {1.0, 300.0f}};
  for (const auto& [x, bpm] : cases) {
    params.set_plain(param_index("tempo"), x);
    EXPECT_NEAR(take_param_snapshot(params).tempo_bpm, bpm, 1e-4f) << x;
  }
  params.set_plain(param_index("tempo"), kTempoDefault);
  EXPECT_NEAR(take_param_snapshot(params).tempo_bpm, 120.0f, 1e-4f);
}

// Masks lie pattern after pattern, twelve rows each, with one bit per step. Pattern 1, row 11,
// step 15 is therefore entry 12 + 11 = 23 with bit 15 set, 32768.
TEST(BlockEntry, PatternSnapshotCopiesTheMasksInOrder) {
  ParameterSet params;
  params.pattern().toggle(0, 1, 0);
  params.pattern().toggle(1, 11, 15);
  const PatternSnapshot s = take_pattern_snapshot(params.pattern());
  EXPECT_EQ(s[1], 1);
  EXPECT_EQ(s[23], 32768);
  // Checks the neighbours of the first toggled row and the first row of the second pattern, where
  // an offset error would land.
  EXPECT_EQ(s[0] + s[2] + s[12], 0);
}

TEST(BlockEntry, PatternReaderFollowsEveryChange) {
  ParameterSet params;
  PatternReader reader;
  EXPECT_EQ(reader.read(params.pattern())[1], 0);
  params.pattern().toggle(0, 1, 0);
  EXPECT_EQ(reader.read(params.pattern())[1], 1) << "a toggled step";
  EXPECT_EQ(reader.read(params.pattern())[1], 1) << "nothing moved";
  // The masks start at zero, so storing them must also clear the step toggled earlier; entry 23
  // gets steps 4 to 7.
  PatternMemory::Masks masks{};
  masks[23] = 0x00F0;
  params.pattern().store(masks);
  const PatternSnapshot& s = reader.read(params.pattern());
  EXPECT_EQ(s[1], 0) << "a stored pattern";
  EXPECT_EQ(s[23], 0x00F0);
}

}  // namespace
}  // namespace zumbak::testing
