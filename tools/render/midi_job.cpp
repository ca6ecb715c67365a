/*
 * Sets up a plug-in of its own from the options and writes its pattern to the requested output.
 */
#include "render/midi_job.h"

#include <memory>

#include "lib/plugin/plugin.h"
#include "render/midi_file.h"
#include "render/preset_mode.h"
#include "render/render_job.h"

namespace zumbak::render {

std::unique_ptr<Output> write_midi_job(const Options& options) {
  auto plugin = std::make_unique<Plugin>();
  prepare_plugin(*plugin, options);
  const std::string name =
      options.preset ? std::string(named_preset(*options.preset).name) : "Zumbak pattern";
  const auto bars = static_cast<uint32_t>(options.bars.value_or(kDefaultBars));
  // Opened only after the set-up and the preset lookup, so an exception from either comes before
  // the output is touched.
  std::unique_ptr<Output> out = open_output(*options.midi_path);
  out->write(pattern_midi(*plugin->params(), bars, name));
  return out;
}

}  // namespace zumbak::render
