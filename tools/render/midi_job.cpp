/*
 * Streams the pattern of an already prepared plug-in into the chosen output piece by piece, under
 * a track name taken from the preset when one was given.
 */
#include "render/midi_job.h"

#include <memory>

#include "lib/plugin/plugin.h"
#include "render/midi_file.h"
#include "render/preset_mode.h"

namespace zumbak::render {

std::unique_ptr<Output> write_midi_job(const Options& options, const Plugin& prepared) {
  const std::string name =
      options.preset ? std::string(named_preset(*options.preset).name) : "Zumbak pattern";
  // parse_options keeps bars within 1 to 1000000, so the cast loses nothing.
  const auto bars = static_cast<uint32_t>(options.bars.value_or(kDefaultBars));
  std::unique_ptr<Output> out = open_output(*options.midi_path);
  write_pattern_midi(*prepared.params(), bars, name,
                     [&](std::span<const std::uint8_t> piece) { out->write(piece); });
  return out;
}

}  // namespace zumbak::render
