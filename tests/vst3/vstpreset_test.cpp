// The .vstpreset files the build writes, read back by a reader of our own
// written from the published file layout (not the writer's code): the
// header, the class id, the chunk list, a 'Comp' chunk that is the preset's
// document and an empty 'Cont'. The plug-in itself never reads these files
// (the host does, and hands the plug-in the 'Comp' chunk through setState),
// so a damaged file is the host's to refuse; what reaches the plug-in from
// one is a component state that does not read, which changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/base/identity.h"
#include "lib/plugin/plugin.h"
#include "lib/state/state_document.h"
#include "presets/factory_presets.h"
#include "support/vst3/hosted_vst3.h"
#include "support/vst3/vst3_module.h"
#include "vstpreset/vstpreset_file.h"

namespace zumbak::testing {
namespace {

using namespace vst3;
using Bytes = std::vector<unsigned char>;

struct PresetFile {
  std::string class_id;
  std::map<std::string, std::string> chunks;  // by chunk id
};

// Little-endian integer of `size` bytes at `at`, or nothing past the end.
std::optional<uint64_t> read_le(const Bytes& b, uint64_t at, int size) {
  if (at > b.size() || b.size() - at < static_cast<uint64_t>(size)) return std::nullopt;
  uint64_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<uint64_t>(i)];
  return v;
}

std::string text_at(const Bytes& b, uint64_t at, uint64_t size) {
  return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + size));
}

// The file's class id and chunks, or nothing when anything is out of place.
std::optional<PresetFile> read_preset(const Bytes& b) {
  if (b.size() < 48 || text_at(b, 0, 4) != "VST3") return std::nullopt;
  if (read_le(b, 4, 4) != 1u) return std::nullopt;
  PresetFile file;
  file.class_id = text_at(b, 8, 32);
  const std::optional<uint64_t> list = read_le(b, 40, 8);
  if (!list || *list < 48 || *list > b.size() || b.size() - *list < 8) return std::nullopt;
  if (text_at(b, *list, 4) != "List") return std::nullopt;
  const uint64_t count = *read_le(b, *list + 4, 4);
  if (count > (b.size() - *list - 8) / 20) return std::nullopt;
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t entry = *list + 8 + i * 20;
    const std::string id = text_at(b, entry, 4);
    const uint64_t offset = *read_le(b, entry + 4, 8);
    const uint64_t size = *read_le(b, entry + 12, 8);
    // A chunk lies in the data area, between the header and the list.
    if (offset < 48 || offset > *list || size > *list - offset) return std::nullopt;
    file.chunks[id] = text_at(b, offset, size);
  }
  return file;
}

Bytes file_bytes(const FactoryPreset& preset) {
  std::ifstream in(std::string(ZUMBAK_VST3_PRESET_DIR) + "/" + vstpreset::file_name(preset.name),
                   std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Vst3PresetFiles, EachReadsBackWithItsDocumentAsTheComponentState) {
  for (const FactoryPreset& preset : factory_presets()) {
    const Bytes bytes = file_bytes(preset);
    ASSERT_FALSE(bytes.empty()) << preset.name;
    const std::optional<PresetFile> file = read_preset(bytes);
    ASSERT_TRUE(file) << preset.name;
    EXPECT_EQ(file->class_id, "5A756D62616B4472756D556E69743031") << preset.name;
    ASSERT_EQ(file->chunks.size(), 2u) << preset.name;
    EXPECT_EQ(file->chunks.at("Comp"), preset.document) << preset.name;
    EXPECT_EQ(file->chunks.at("Cont"), "") << preset.name;
  }
}

TEST(Vst3PresetFiles, TheReaderRefusesDamagedFiles) {
  // The checks above mean something only if this reader refuses what a host
  // must refuse.
  const FactoryPreset& preset = factory_presets()[1];
  const Bytes good = file_bytes(preset);
  ASSERT_TRUE(read_preset(good));
  const uint64_t list = *read_le(good, 40, 8);
  auto with = [&](uint64_t at, uint64_t value, int size) {
    Bytes b = good;
    for (int i = 0; i < size; ++i)
      b[at + static_cast<uint64_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
    return b;
  };
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes truncated = good;
  truncated.resize(good.size() - 10);
  Bytes short_header(good.begin(), good.begin() + 40);
  const Case cases[] = {
      {"short header", short_header},
      {"list cut off", truncated},
      {"not VST3", with(0, 0x56535433, 4) /* "3TSV" */},
      {"list offset past the end", with(40, good.size() + 1, 8)},
      {"chunk offset past the end", with(list + 8 + 4, good.size() + 5, 8)},
      {"chunk size past the list", with(list + 8 + 12, list, 8)},
  };
  for (const Case& c : cases) EXPECT_FALSE(read_preset(c.bytes)) << c.what;

  Bytes other_class = good;
  other_class[8] = 'F';  // 5A... becomes FA...
  const std::optional<PresetFile> other = read_preset(other_class);
  ASSERT_TRUE(other);
  EXPECT_NE(other->class_id, vstpreset::class_id_text(identity::kVst3ClassId));
}

ProcessContext playing_from_zero(int64_t samples, double rate, double tempo) {
  ProcessContext ctx{};
  ctx.state = ProcessContext::kPlaying | ProcessContext::kTempoValid |
              ProcessContext::kProjectTimeMusicValid;
  ctx.sample_rate = rate;
  ctx.project_time_samples = samples;
  ctx.tempo = tempo;
  ctx.project_time_music = static_cast<double>(samples) * tempo / (60.0 * rate);
  return ctx;
}

TEST(Vst3PresetFiles, AHostLoadingOneThroughSetStateHearsItsPattern) {
  const double rate = 48000.0, tempo = 120.0;
  const FactoryPreset& preset = *find_factory_preset("warehouse-floor");
  const std::optional<PresetFile> file = read_preset(file_bytes(preset));
  ASSERT_TRUE(file);

  Vst3Module module;
  HostedVst3 loaded(module), fresh(module);
  ASSERT_TRUE(loaded.bring_up(rate) && fresh.bring_up(rate));
  MemoryStream comp(file->chunks.at("Comp"));
  ASSERT_EQ(loaded.component->setState(&comp), kResultOk);
  MemoryStream cont(file->chunks.at("Cont"));
  EXPECT_EQ(loaded.controller->setComponentState(&cont), kResultOk);

  // The core with the preset's document, driven with the same transport.
  Plugin core;
  ASSERT_TRUE(load_state(*core.params(), preset.document));
  core.initialise(rate);
  core.reset();

  // Two bars with the host playing from zero: the loaded instance plays what
  // the core plays, sample for sample, and a fresh instance stays silent.
  const int64_t frames = static_cast<int64_t>(2 * 4 * 60.0 / tempo * rate);
  const int32_t block = 480;
  float peak = 0.0f;
  for (int64_t at = 0; at < frames; at += block) {
    ProcessContext ctx = playing_from_zero(at, rate, tempo);
    StereoBlock heard(block), silent(block), expected(block);
    ASSERT_EQ(loaded.process(heard, nullptr, nullptr, &ctx), kResultOk);
    ASSERT_EQ(fresh.process(silent, nullptr, nullptr, &ctx), kResultOk);
    Transport t;
    t.playing = true;
    t.tempo_bpm = tempo;
    t.position_beats = ctx.project_time_music;
    t.position_samples = at;
    float* channels[2] = {expected.left.data(), expected.right.data()};
    struct NoNotes final : NoteQueue {
      bool next(NoteEvent&) override { return false; }
    } none;
    core.process(channels, 2, block, t, none);
    ASSERT_EQ(heard.left, expected.left) << "block at " << at;
    EXPECT_TRUE(
        std::all_of(silent.left.begin(), silent.left.end(), [](float x) { return x == 0.0f; }));
    for (float x : heard.left) peak = std::max(peak, std::fabs(x));
  }
  EXPECT_GT(peak, 0.1f);
}

TEST(Vst3PresetFiles, AComponentStateThatDoesNotReadChangesNothing) {
  // What a damaged preset's 'Comp' chunk would hand the plug-in.
  Vst3Module module;
  HostedVst3 host(module);
  ASSERT_TRUE(host.bring_up(48000.0));
  const std::string document(find_factory_preset("garage-amp")->document);
  ASSERT_EQ(host.load(document), kResultOk);
  const std::string before = host.save();
  for (const std::string& damaged :
       {document.substr(0, document.size() / 2), std::string("VST3"), std::string()}) {
    EXPECT_NE(host.load(damaged), kResultOk);
    EXPECT_EQ(host.save(), before);
  }
}

}  // namespace
}  // namespace zumbak::testing
