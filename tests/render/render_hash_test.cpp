// Fixed renders through the plug-in's block entry, each compared with a
// stored hash of its samples: any change to the engine or the voices that
// moves a single sample fails here. The scenes cover every voice by step and
// by note, several sample rates (odd ones included), block sizes from 1 to
// 4096 and varying ones, host transport with loops, automation between
// blocks, the closed hi-hat's choke, a note flood, the limiter and the
// engine's lifecycle.
//
// When a change is meant to move samples, the failure message prints the
// new table line for the scene.

#include <gtest/gtest.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "hash_session.h"
#include "lib/engine/voice_routing.h"
#include "lib/params/demo_pattern.h"

namespace zumbak::testing {
namespace {

// `frame` counts from the start of the session, not of a block; add_hits turns it into an offset
// inside the block that holds it.
struct Hit {
  std::uint64_t frame;
  std::uint8_t note;
  float velocity;
};

// Returns nothing because ASSERT_TRUE needs a void function. The assertion leaves only this
// helper: an unknown id fails the test, but the scene renders on with that parameter unchanged.
void set(HashSession& s, std::string_view id, double plain) {
  const auto index = s.params().find_id(id);
  ASSERT_TRUE(index) << id;
  s.params().set_plain(*index, plain);
}

void play_demo(HashSession& s) {
  // The braces zero every row, so the rows after the demo's twelve, which are pattern B, are
  // stored empty.
  PatternMemory::Masks masks{};
  const auto demo = demo_pattern_masks();
  std::copy(demo.begin(), demo.end(), masks.begin());
  s.params().pattern().store(masks);
}

// A session playing the demo pattern on the internal clock.
HashSession demo_session(double rate) {
  HashSession s(rate);
  play_demo(s);
  set(s, "run", 1);
  return s;
}

// Adds the hits that fall inside the block, in list order.
void add_hits(const std::vector<Hit>& hits, BlockInput& in) {
  for (const Hit& h : hits) {
    // The range is half-open, so a hit on the border of two blocks goes to the later one only and
    // is never sent twice. In a 32-frame block at position 1984 the hit at frame 2000 gets offset
    // 16. A block of 0 frames takes no hit.
    if (h.frame >= in.position && h.frame < in.position + in.frames) {
      in.notes.push_back({NoteEvent::Kind::NoteOn,
                          static_cast<std::uint32_t>(h.frame - in.position), h.note, h.velocity});
    }
  }
}

// Every playable note in table order, one every `spacing` frames from
// `first`, velocities alternating accented and plain.
std::vector<Hit> every_note(std::uint64_t first, std::uint64_t spacing) {
  std::vector<Hit> hits;
  for (std::size_t k = 0; k < routing::kNoteTable.size(); ++k) {
    hits.push_back({first + k * spacing, routing::kNoteTable[k].note, k % 2 == 0 ? 1.0f : 0.6f});
  }
  return hits;
}

// A host playing at `tempo` from `beats`, wrapping at the loop end as hosts
// do; the position is handed over in beats.
struct HostClock {
  double beats;
  double tempo;
  std::optional<BeatRange> loop;
  double rate;

  // Hands over the position of the block's first frame and only then moves on, so it has to be
  // called exactly once per block; a second call would skip a block's worth of beats.
  void fill(BlockInput& in) {
    in.transport.playing = true;
    in.transport.tempo_bpm = tempo;
    in.transport.position_beats = beats;
    in.transport.loop_beats = loop;
    advance(in.frames);
  }
  void advance(std::uint32_t frames) {
    // Frames become seconds, then beats: 512 frames at 44100 Hz and 128 BPM are about 0.0248
    // beats.
    beats += static_cast<double>(frames) / rate * tempo / 60.0;
    // The wrap keeps the overshoot, so no time is lost at the loop end: with a loop from 1 to 3,
    // beat 3.01 becomes 1.01. The loop length is taken off once, which is enough only while a
    // block is shorter than the loop.
    if (loop && beats >= loop->end) beats = loop->start + (beats - loop->end);
  }
};

HashResult demo_48k_512() {
  HashSession s = demo_session(48000);
  // Two bars at the default 120 BPM, where a bar is 96000 frames; they divide into exactly 375
  // blocks of 512.
  s.run(2 * 96000, {512});
  return s.result();
}

HashResult every_note_44k_32() {
  HashSession s(44100);
  for (auto [id, v] :
       std::initializer_list<std::pair<std::string_view, double>>{{"bd_tone", 0.2},
                                                                  {"bd_decay", 0.9},
                                                                  {"sd_tone", 0.7},
                                                                  {"sd_snappy", 0.9},
                                                                  {"lt_tuning", 0.1},
                                                                  {"mt_tuning", 0.8},
                                                                  {"ht_tuning", 0.6},
                                                                  {"cy_tone", 0.3},
                                                                  {"cy_decay", 0.8},
                                                                  {"oh_decay", 0.7},
                                                                  {"ac_level", 0.8},
                                                                  {"cb_level", 0.6}}) {
    set(s, id, v);
  }
  // At this spacing the 88200 frames below have room for hits 0 to 44. A note table with more
  // entries needs a longer run, since add_hits never reaches a hit past the end.
  const auto hits = every_note(0, 2000);
  s.run(88200, {32}, [&](BlockInput& in, HashSession&) { add_hits(hits, in); });
  return s.result();
}

HashResult alternates_ab_96k_4096() {
  HashSession s(96000);
  // The first twelve masks are pattern A, the last twelve pattern B, in the same row order. The
  // lowest bit is step 1, so 0x1111 lights steps 1, 5, 9 and 13.
  s.params().pattern().store({0x1111, 0x0101, 0x1010, 0x2222, 0x4444, 0x8888,
                              0x0F00, 0x1000, 0x0080, 0x0001, 0x4040, 0x5555 | 0x4040,
                              0x0303, 0x0A0A, 0x8080, 0x1111, 0x2222, 0x4444,
                              0x00F0, 0x8000, 0x0100, 0x0100, 0x2020, 0xAAAA});
  for (auto id : {"lt_alt", "mt_alt", "ht_alt", "rs_alt", "cp_alt"}) set(s, id, 1);
  set(s, "variation", 1);
  set(s, "tempo", 0.8);
  set(s, "run", 1);
  s.run(360000, {4096});
  return s.result();
}

HashResult demo_22050_block_1() {
  HashSession s = demo_session(22050);
  // One bar of 2 s. A step here lasts 2756.25 frames, so most steps of the bar begin between two
  // frames.
  s.run(44100, {1});
  return s.result();
}

HashResult varying_blocks_37800() {
  HashSession s = demo_session(37800);
  std::vector<Hit> hits;
  // The last hit falls on frame 41 * 1777 = 72857, still inside the 75600 frames rendered. 1777
  // shares no factor with the block sizes above 1 except none, so hits land at changing offsets.
  for (std::uint64_t k = 0; k < 42; ++k)
    hits.push_back({k * 1777, routing::kNoteTable[k % 16].note, 0.8f});
  s.run(75600, {1, 7, 0, 64, 333, 1024, 4096, 2},
        [&](BlockInput& in, HashSession&) { add_hits(hits, in); });
  return s.result();
}

HashResult host_loop_44k_512() {
  HashSession s(44100);
  play_demo(s);
  // Starts inside the loop, 0.7 beats before its end. The first wrap comes after 29 blocks, when
  // the clock has reached about beat 3.018 and goes back to about 1.018.
  HostClock host{2.3, 128.0, BeatRange{1.0, 3.0}, 44100};
  s.run(3 * 44100, {512}, [&](BlockInput& in, HashSession&) { host.fill(in); });
  return s.result();
}

// Positions in seconds, then in samples with a one-step loop, then the host
// stops while `run` is on and the internal clock takes over.
HashResult host_units_and_stop_48k_480() {
  HashSession s = demo_session(48000);
  const double tempo = 97.0;
  // One second is rendered from here, so this part ends at 1.5 s and never reaches the loop end at
  // 2 s; the loop is handed over but does not wrap.
  double seconds = 0.5;
  s.run(48000, {480}, [&](BlockInput& in, HashSession&) {
    in.transport.playing = true;
    in.transport.tempo_bpm = tempo;
    in.transport.position_seconds = seconds;
    in.transport.loop_seconds = SecondRange{0.0, 2.0};
    seconds += in.frames / 48000.0;
  });
  // A step is a quarter of a beat, 15 / tempo seconds: about 7422.68 samples at 97 BPM. The loop
  // bounds are cut to whole samples, 29690 and 37113, so the loop is 7423 samples long and no
  // multiple of the 480-frame block.
  const double step = 48000.0 * 15.0 / tempo;
  const auto loop_start = static_cast<std::int64_t>(4 * step),
             loop_end = static_cast<std::int64_t>(5 * step);
  std::int64_t samples = loop_start;
  s.run(48000, {480}, [&](BlockInput& in, HashSession&) {
    in.transport.playing = true;
    in.transport.tempo_bpm = tempo;
    in.transport.position_samples = samples;
    in.transport.loop_samples = SampleRange{loop_start, loop_end};
    samples += in.frames;
    // The overshoot is kept here too: after 16 blocks the position is 37370, 257 past the end, and
    // becomes 29947.
    if (samples >= loop_end) samples = loop_start + (samples - loop_end);
  });
  s.run(48000, {480});
  return s.result();
}

HashResult automation_48k_256() {
  HashSession s = demo_session(48000);
  // Starting from a snapshot keeps the demo in pattern A, because store takes all the masks at
  // once. Row r of pattern B is at 12 + r.
  PatternMemory::Masks masks = s.params().pattern().snapshot();
  masks[12 + 1] = 0x8421;  // pattern B: bass drum
  masks[12 + 3] = 0x0F0F;  // low tom / conga
  masks[12 + 11] = 0xFFFF;
  s.params().pattern().store(masks);
  s.run(3 * 48000, {256}, [](BlockInput& in, HashSession& session) {
    // Changes are keyed by block number and made while the block's input is being filled: block
    // 100 begins at frame 25600. The run has about 562 blocks, so the last change, at 400, is well
    // inside it. A different block size would move every change in time.
    auto at = [&](std::uint64_t block, std::string_view id, double v) {
      if (in.index == block) set(session, id, v);
    };
    at(20, "master", 0.3);
    at(60, "master", 1.0);
    at(100, "tempo", 0.7);
    at(140, "sd_tone", 0.9);
    at(140, "bd_decay", 0.1);
    at(180, "variation", 1);
    at(200, "lt_alt", 1);
    at(220, "run", 0);
    at(240, "run", 1);
    at(260, "ch_level", 0.0);
    at(300, "ch_level", 0.8);
    at(340, "variation", 2);
    at(400, "ac_level", 1.0);
    set(session, "cy_tone", static_cast<double>(in.index % 100) / 100.0);
  });
  return s.result();
}

HashResult lifecycle_48k_512() {
  HashSession s = demo_session(48000);
  // Each of the four runs lasts half a second at the rate then in force. Pattern and parameters
  // are set only once, before the first run, and the result is read once, after the last.
  s.run(24000, {512});
  s.plugin().initialise(44100);
  s.plugin().reset();
  s.run(22050, {512});
  s.plugin().reset();
  s.run(22050, {512});
  // A run follows the request directly, with no call to initialise from the scene in between.
  s.plugin().request_reinitialise();
  s.run(22050, {512});
  return s.result();
}

HashResult choke_and_flood_48k_256() {
  HashSession s(48000);
  // At frame 10000 both notes start together. add_hits keeps list order, so 46 is handed over
  // before 42; swapping them would give the engine a different input.
  std::vector<Hit> hits = {{0, 46, 1.0f}, {3000, 42, 0.5f}, {10000, 46, 0.5f}, {10000, 42, 1.0f}};
  for (int k = 0; k < 200; ++k) {  // one block of 200 note-ons: the first 128 play
    // Frame 15360 is 60 * 256, so all 200 hits fall into a single block, at offsets 0 to 199.
    hits.push_back({15360 + static_cast<std::uint64_t>(k),
                    routing::kNoteTable[static_cast<std::size_t>(k) % 16].note,
                    k % 3 == 0 ? 1.0f : 0.7f});
  }
  hits.push_back({40000, 46, 1.0f});
  s.run(72000, {256}, [&](BlockInput& in, HashSession& session) {
    // Both comparisons need a block to begin at exactly that frame: 40960 is 160 * 256 and 41216
    // is the next block. With another block size they might never match. The extra note 42 sounds
    // at frame 41221, after the level has gone to 0 and while note 46 from frame 40000 is the
    // latest one before it.
    if (in.position == 40960) set(session, "ch_level", 0.0);  // no choke from here on
    if (in.position == 41216) in.notes.push_back({NoteEvent::Kind::NoteOn, 5, 42, 1.0f});
    add_hits(hits, in);
  });
  return s.result();
}

HashResult loud_limiter_48k_64() {
  HashSession s(48000);
  PatternMemory::Masks all{};
  for (std::size_t row = 0; row < 12; ++row) all[row] = 0xFFFF;
  s.params().pattern().store(all);
  // Picking the levels by the end of their id also catches a level parameter added later, which
  // would then change this scene's hash.
  for (const auto& p : kParams) {
    if (p.id.ends_with("_level")) set(s, p.id, 1.0);
  }
  set(s, "master", 1.0);
  set(s, "tempo", 1.0);
  set(s, "run", 1);
  std::vector<Hit> hits;
  // Tempo 1.0 is 300 BPM, where a step is 2400 frames, so each round of five notes falls on a
  // pattern step and adds to its peak. The twentieth round starts at frame 45600, before the end
  // at 48000.
  for (std::uint64_t k = 0; k < 20; ++k) {
    for (std::uint8_t note : std::array<std::uint8_t, 5>{62, 63, 64, 70, 75})
      hits.push_back({k * 2400, note, 1.0f});
  }
  s.run(48000, {64}, [&](BlockInput& in, HashSession&) { add_hits(hits, in); });
  return s.result();
}

// `render` takes no arguments and builds its own session, so scenes share no state and can run
// alone or in any order. A `stored` of 0 means that no hash has been recorded.
struct Scene {
  const char* name;
  HashResult (*render)();
  std::uint64_t stored;
};

// Names become GoogleTest test names, so they must be unique and hold only letters, digits and
// underscores.
const Scene kScenes[] = {
    {"demo_48k_512", demo_48k_512, 0xf51f8007f65e0ad7ull},
    {"every_note_44k_32", every_note_44k_32, 0x58044a5f5365d4c7ull},
    {"alternates_ab_96k_4096", alternates_ab_96k_4096, 0x670b83e216e0e12aull},
    {"demo_22050_block_1", demo_22050_block_1, 0x9047ee141c663bceull},
    {"varying_blocks_37800", varying_blocks_37800, 0x9bc0d83261543d25ull},
    {"host_loop_44k_512", host_loop_44k_512, 0xdbe515fc75ed5fffull},
    {"host_units_and_stop_48k_480", host_units_and_stop_48k_480, 0xb9a8e3a04e2ea432ull},
    {"automation_48k_256", automation_48k_256, 0x700f4e254d989342ull},
    {"lifecycle_48k_512", lifecycle_48k_512, 0x4b62c14729c08c84ull},
    {"choke_and_flood_48k_256", choke_and_flood_48k_256, 0xc357a11f95515f3dull},
    {"loud_limiter_48k_64", loud_limiter_48k_64, 0x079f6c0a8ed7d26aull},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Scene.
// Without it a failure would show the raw bytes of the struct, pointers included.
void PrintTo(const Scene& scene, std::ostream* os) {
  *os << scene.name;
}

class StoredRender : public ::testing::TestWithParam<Scene> {};

TEST_P(StoredRender, SamplesMatchTheStoredHash) {
  const Scene& scene = GetParam();
  const HashResult r = scene.render();
  // These three checks come before the skip, so a scene with no stored hash still has to pass
  // them.
  EXPECT_TRUE(r.channels_equal) << "the two channels differ";
  EXPECT_TRUE(r.finite_and_in_range) << "a sample is not a number or lies outside [-1, 1]";
  EXPECT_GT(r.peak, 0.05f) << "the scene is (nearly) silent, so its hash would prove little";
  char line[128];
  // The scene's name is printed for the function as well, so the line can be pasted only if both
  // are spelled alike. The buffer holds names of up to 48 characters; the longest now, with 27,
  // gives 84.
  std::snprintf(line, sizeof line, "{\"%s\", %s, 0x%016" PRIx64 "ull},", scene.name, scene.name,
                r.hash);
  if (scene.stored == 0) GTEST_SKIP() << "no hash stored yet; the table line is\n    " << line;
  EXPECT_EQ(r.hash, scene.stored)
      << "the samples moved; if that is intended, the table line is now\n    " << line;
}

INSTANTIATE_TEST_SUITE_P(Scenes, StoredRender, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace zumbak::testing
