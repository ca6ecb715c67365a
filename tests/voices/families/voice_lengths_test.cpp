#include <gtest/gtest.h>

#include "voice_test_support.h"

namespace zumbak::testing {
namespace {

struct LengthCase {
  VoiceKind kind;
  float decay;
  uint32_t at_48k;
  uint32_t at_44k1;
};

// Durations from the recipes, in samples rounded half away from zero:
// BD 8 x 0.05 x 2^(2 decay) s, SD and CP 0.4 s, toms 8 x their time constant
// (0.64, 0.56, 0.48 s), congas 0.28 s, RS 0.05 s, CL 0.12 s, MA 0.08 s,
// CB 0.6 s, CY 8 x 0.11 x 3.5^decay s, OH 8 x 0.035 x 2^(2 decay) s, CH 0.096 s.
// The voices sound for exactly this long at level 1: the completion test
// does not end them earlier.
const LengthCase kLengths[] = {
    {VoiceKind::BD, 0.5f, 38400, 35280}, {VoiceKind::BD, 0.0f, 19200, 17640},
    {VoiceKind::BD, 1.0f, 76800, 70560}, {VoiceKind::SD, 0.5f, 19200, 17640},
    {VoiceKind::LT, 0.5f, 30720, 28224}, {VoiceKind::MT, 0.5f, 26880, 24696},
    {VoiceKind::HT, 0.5f, 23040, 21168}, {VoiceKind::LC, 0.5f, 13440, 12348},
    {VoiceKind::MC, 0.5f, 13440, 12348}, {VoiceKind::HC, 0.5f, 13440, 12348},
    {VoiceKind::RS, 0.5f, 2400, 2205},   {VoiceKind::CL, 0.5f, 5760, 5292},
    {VoiceKind::CP, 0.5f, 19200, 17640}, {VoiceKind::MA, 0.5f, 3840, 3528},
    {VoiceKind::CB, 0.5f, 28800, 26460}, {VoiceKind::CY, 0.5f, 79024, 72603},
    {VoiceKind::CY, 0.0f, 42240, 38808}, {VoiceKind::CY, 1.0f, 147840, 135828},
    {VoiceKind::OH, 0.5f, 26880, 24696}, {VoiceKind::OH, 0.0f, 13440, 12348},
    {VoiceKind::OH, 1.0f, 53760, 49392}, {VoiceKind::CH, 0.5f, 4608, 4234},
};

TEST(VoiceLengths, EachKindSoundsForItsDuration) {
  for (const LengthCase& c : kLengths) {
    for (const auto& [rate, expected] :
         {std::pair{48000.0f, c.at_48k}, std::pair{44100.0f, c.at_44k1}}) {
      DrumVoice voice = fresh_voice(c.kind, rate);
      voice.trigger({1.0f, 0.5f, c.decay, 0.5f, 0.5f}, 1.0f);
      EXPECT_EQ(voice.length, expected)
          << voice_code(c.kind) << " decay " << c.decay << " at " << rate;
      EXPECT_EQ(render_to_end(voice).size(), expected) << voice_code(c.kind) << " at " << rate;
      EXPECT_EQ(voice.position, expected);
    }
  }
}

// Every kind is covered by the table above.
TEST(VoiceLengths, TableCoversEveryKind) {
  for (VoiceKind kind : all_kinds()) {
    bool found = false;
    for (const LengthCase& c : kLengths) found = found || c.kind == kind;
    EXPECT_TRUE(found) << voice_code(kind);
  }
}

// An idle voice gives 0 and stays where it is.
TEST(VoiceLengths, IdleVoiceReturnsZeroAndDoesNotMove) {
  for (VoiceKind kind : all_kinds()) {
    DrumVoice voice = fresh_voice(kind);
    voice.trigger(kMiddleKnobs, 1.0f);
    render_to_end(voice);
    const DrumVoice ended = voice;
    EXPECT_EQ(voice.next_sample(), 0.0f);
    float acc[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    voice.render_add(acc, 4);
    EXPECT_EQ(acc[3], 4.0f);
    EXPECT_TRUE(same_record(voice, ended)) << voice_code(kind);
  }
}

}  // namespace
}  // namespace zumbak::testing
