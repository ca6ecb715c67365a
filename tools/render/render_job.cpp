/*
 * Turns parsed options into a finished WAV output. prepare_plugin has to come first: it fills the
 * parameters, and without --seconds render_frames takes the tempo from them. render_to_file then
 * fixes the frame count, writes the header, and pulls the plug-in block by block, gathering
 * encoded bytes that go out in large writes. The output is committed last, so an exception on the
 * way leaves it uncommitted.
 */
#include "render/render_job.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "lib/params/demo_pattern.h"
#include "lib/plugin/block_entry.h"
#include "lib/plugin/span_note_queue.h"
#include "lib/plugin/transport.h"
#include "lib/state/state_document.h"
#include "render/output.h"
#include "render/preset_mode.h"

namespace zumbak::render {
namespace {

// Hosts hand over no bigger state than this; neither do we.
constexpr std::size_t kMaxStateBytes = 64u << 20;
constexpr unsigned kChannels = 2;
// Samples are gathered into writes of about this size, whatever the block.
constexpr std::size_t kWriteBytes = 1u << 20;

std::string read_state_file(const std::string& path) {
  // Returns the exception rather than throwing it, so that each throw stands where the control
  // flow can be seen.
  auto fail = [&](const std::string& why) -> InputError {
    return InputError("cannot read state file '" + path + "': " + why);
  };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
  if (!file) throw fail(std::strerror(errno));
  std::string text;
  char buffer[65536];
  while (true) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    text.append(buffer, n);
    // Checked after each buffer, so an endless stream is given up at most 64 KiB past the limit.
    if (text.size() > kMaxStateBytes) throw fail("larger than 64 MiB");
    if (n < sizeof buffer) break;
  }
  // A short read ends the loop at the end of the file and on an error alike; without this test a
  // half-read state would pass as whole.
  if (std::ferror(file.get())) throw fail(std::strerror(errno));
  return text;
}

}  // namespace

void prepare_plugin(Plugin& plugin, const Options& options) {
  ParameterSet& params = *plugin.params();
  if (options.preset) {
    load_preset(params, *options.preset);
  } else if (options.state_path) {
    const std::string text = read_state_file(*options.state_path);
    if (!load_state(params, text)) {
      throw InputError("state file '" + *options.state_path + "' is not a saved-state document");
    }
  } else {
    PatternMemory::Masks masks{};
    const auto demo = demo_pattern_masks();
    std::copy(demo.begin(), demo.end(), masks.begin());
    params.pattern().store(masks);
  }
  // Comes after the loading, so that it overrides whatever the preset or state says for `run`.
  params.set_normalised(param_index("run"), 1.0);
}

std::uint64_t render_frames(const Plugin& plugin, const Options& options) {
  const double rate = options.sample_rate;
  double frames = 0.0;
  if (options.seconds) {
    frames = std::round(*options.seconds * rate);
  } else {
    const double bpm = take_param_snapshot(*plugin.params()).tempo_bpm;
    const double bars = static_cast<double>(options.bars.value_or(kDefaultBars));
    if (!(bpm > 0.0) || !std::isfinite(bpm)) {
      throw UsageError("the tempo is not a positive number of beats per minute, so give --seconds");
    }
    // A step is a quarter of a beat, 15 / bpm seconds: 4 bars at 120 bpm and 48000 Hz give 4 * 16
    // * 15 * 48000 / 120 = 384000 frames.
    frames = std::round(bars * 16.0 * 15.0 * rate / bpm);
  }
  const auto most = static_cast<double>(max_wav_frames(options.format, kChannels));
  // Written as a negation so that NaN fails too. Both limits are tested before the cast, which is
  // undefined for a double out of range.
  if (!(frames >= 1.0)) throw UsageError("the render would be shorter than one sample");
  if (frames > most) throw UsageError("the render would be too long for a WAV file");
  return static_cast<std::uint64_t>(frames);
}

void render_to_file(const Options& options, Plugin& prepared) {
  Plugin* const plugin = &prepared;
  const std::uint64_t frames = render_frames(*plugin, options);

  // The header carries the final sizes, so that a stream needs no going back.
  const std::unique_ptr<Output> out = open_output(options.output);
  out->write(wav_header(options.format, options.sample_rate, kChannels, frames));

  plugin->initialise(options.sample_rate);
  plugin->reset();
  std::vector<float> left(options.block), right(options.block);
  float* channels[] = {left.data(), right.data()};
  std::vector<std::uint8_t> bytes;
  const Transport stopped{};
  for (std::uint64_t done = 0; done < frames;) {
    // The last block is cut to what remains: 1000 frames in blocks of 256 end with one of 232.
    const auto n =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(options.block, frames - done));
    SpanNoteQueue no_notes;
    plugin->process(channels, kChannels, n, stopped, no_notes);
    append_stereo(options.format, {left.data(), n}, {right.data(), n}, bytes);
    done += n;
    if (bytes.size() >= kWriteBytes || done == frames) {
      out->write(bytes);
      bytes.clear();
    }
  }
  out->commit();
}

}  // namespace zumbak::render
