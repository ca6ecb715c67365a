// MIDI notes: the note table, the accent threshold, list order and the
// closed hi-hat's choke.

#include <gtest/gtest.h>

#include <map>

#include "engine_scene.h"
#include "voices/dsp/timing.h"

namespace zumbak::testing {
namespace {

// note -> (voice slot, instrument whose knobs it plays with)
const std::map<int, std::pair<uint8_t, int>> kNotes = {
    {36, {BD, 0}}, {37, {RS, 5}}, {38, {SD, 1}}, {39, {CP, 6}}, {41, {LT, 2}}, {42, {CH, 10}},
    {45, {MT, 3}}, {46, {OH, 9}}, {48, {HT, 4}}, {49, {CY, 8}}, {56, {CB, 7}}, {62, {LC, 2}},
    {63, {MC, 3}}, {64, {HC, 4}}, {70, {MA, 6}}, {75, {CL, 5}},
};

// Each knob row gets its own level, 0.3 for row 0 up to 0.8 for row 10, so the struck voice's
// level shows which row it was played with. Velocity 64 keeps the accent out, leaving the plain
// square of the knob.
TEST(NoteStage, EveryNoteNumberPlaysItsTableEntryOrNothing) {
  for (int note = 0; note < 128; ++note) {
    SCOPED_TRACE(::testing::Message() << "note " << note);
    Scene s;
    for (int k = 0; k < 11; ++k) s.snapshot.knobs[k].level = 0.3f + 0.05f * static_cast<float>(k);
    s.snapshot.alt = {};  // the table does not follow the alt switches
    s.notes = {{10, static_cast<uint8_t>(note), 64}};
    s.play(20);
    const auto it = kNotes.find(note);
    if (it == kNotes.end()) {
      EXPECT_TRUE(s.sounding().empty());
      continue;
    }
    const auto [slot, row] = it->second;
    ASSERT_EQ(s.sounding(), std::vector<uint8_t>{slot});
    // 20 samples rendered less a voice position of 10.
    EXPECT_EQ(s.struck_at(slot), 10u);
    const float level = s.snapshot.knobs[row].level;
    EXPECT_EQ(s.engine.voices[slot].level, level * level);
  }
}

// With accent 0.5 the gain is 1.5, so level 0.8 gives 0.64 x 1.5 = 0.96 accented and 0.64 plain;
// 99 and 100 pin the threshold from both sides.
TEST(NoteStage, VelocityFromOneHundredPlaysAccented) {
  const std::pair<uint8_t, float> cases[] = {{127, 1.5f}, {100, 1.5f}, {255, 1.5f},
                                             {99, 1.0f},  {64, 1.0f},  {0, 1.0f}};
  for (const auto& [velocity, gain] : cases) {
    Scene s;
    s.snapshot.accent = 0.5f;
    s.snapshot.knobs[0].level = 0.8f;
    s.notes = {{0, 36, velocity}};
    s.play(4);
    EXPECT_EQ(s.engine.voices[BD].level, 0.8f * 0.8f * gain) << "velocity " << int{velocity};
  }
}

TEST(NoteStage, TriggersAreTakenInListOrder) {
  Scene s;
  s.notes = {{50, 36, 64}, {10, 38, 64}, {60, 41, 64}};
  s.play(100);
  EXPECT_EQ(s.struck_at(BD), 50u);
  EXPECT_EQ(s.struck_at(SD), 50u) << "a trigger listed after a later one waits for it";
  EXPECT_EQ(s.struck_at(LT), 60u);
}

TEST(NoteStage, RepeatedNoteSoundsFromTheLastTrigger) {
  Scene s;
  s.snapshot.accent = 0.5f;
  // Same sample, accented first: if the first trigger won, the level would be 1.5 times the one
  // expected below.
  s.notes = {{5, 36, 127}, {5, 36, 10}};
  s.play(10);
  EXPECT_EQ(s.struck_at(BD), 5u);
  const float level = s.snapshot.knobs[0].level;
  EXPECT_EQ(s.engine.voices[BD].level, level * level);
}

TEST(NoteStage, NotePlaysAfterAStepOnTheSameSample) {
  Scene s;
  s.snapshot.accent = 0.5f;
  s.set_row(0, rAC, {0});
  s.set_row(0, rBD, {0});
  // Beat 0 puts step 0 on sample 0, where the note also falls. The step is accented and the note
  // is not, so the final level tells which came last.
  s.host = HostPosition{0.0, 120.0, std::nullopt};
  s.notes = {{0, 36, 10}};
  s.play(10);
  const float level = s.snapshot.knobs[0].level;
  EXPECT_EQ(s.engine.voices[BD].level, level * level) << "the note's trigger restarts the voice";
}

TEST(NoteStage, ClosedHatNoteChokesARingingOpenHat) {
  // The rate must equal the Scene's default of 48000, because the coefficients are compared
  // exactly.
  const float choke_coef = time_coef(0.005f, 48000.0f);
  for (float ch_level : {0.8f, 0.0f}) {
    Scene s;
    // At level 0 the closed hat neither sounds nor chokes, so the open hat keeps its own decay
    // coefficient.
    s.snapshot.knobs[10].level = ch_level;
    s.notes = {{0, 46, 64}, {100, 42, 64}};
    s.play(200);
    const DrumVoice& oh = s.engine.voices[OH];
    ASSERT_TRUE(oh.is_active());
    if (ch_level > 0.0f) {
      EXPECT_EQ(oh.env_a.coef, choke_coef);
      EXPECT_EQ(s.struck_at(CH), 100u);
    } else {
      EXPECT_NE(oh.env_a.coef, choke_coef);
      EXPECT_EQ(s.sounding(), std::vector<uint8_t>{OH});
    }
  }
}

TEST(NoteStage, ANoteIsHeardFromItsOwnSample) {
  Scene s;
  s.snapshot.master = 1.0f;
  // Starts the gain at its target, so no glide shapes the samples being checked.
  s.engine.master_gain = 1.0f;
  s.notes = {{10, 38, 127}};
  s.play(64);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(s.out[i], 0.0f) << i;
  bool heard = false;
  for (uint32_t i = 10; i < 64; ++i) heard = heard || s.out[i] != 0.0f;
  EXPECT_TRUE(heard);
  EXPECT_EQ(s.engine.voices[SD].position, 54u) << "the snare rendered from sample 10 on";
}

TEST(NoteStage, NoteTimedPastTheBlockIsNotPlayed) {
  Scene s;
  // A block of 64 covers samples 0 to 63, so timing 64 is the first one outside it.
  s.notes = {{64, 36, 64}};
  s.play(64);
  EXPECT_TRUE(s.sounding().empty());
}

}  // namespace
}  // namespace zumbak::testing
