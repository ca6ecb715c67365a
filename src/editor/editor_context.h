#pragma once
// What the editor asks of the host, implemented once per plug-in format
// (CLAP: gesture and value events plus the host's gui and state extensions;
// VST3: IComponentHandler, IComponentHandler2 and IPlugFrame). The panel's command handler is its
// only caller, always on the host's main thread.

#include <cstddef>
#include <cstdint>

namespace zumbak {

struct FactoryPreset;

class EditorContext {
 public:
  virtual ~EditorContext() = default;

  // A change gesture on parameter `index` (its row in the parameter table).
  virtual void begin_gesture(std::size_t index) = 0;
  // A new normalised value (0..1) for the parameter, inside or outside a
  // gesture; the format stores it in the parameter set and tells the host.
  virtual void set_normalised(std::size_t index, double normalised) = 0;
  virtual void end_gesture(std::size_t index) = 0;

  // Asks the host to give the editor window this size in logical points;
  // true when the host accepted it.
  virtual bool request_resize(uint32_t width, uint32_t height) = 0;

  // The saved state changed outside the host parameters (a pattern step, the
  // editor width, a preset): the host should count the project as changed
  // and ask to save it. Where the host offers no way to hear it, nothing.
  virtual void mark_dirty() = 0;

  // Loads a factory preset exactly as the format's own preset or state load
  // does (the engine restarts on it at the next block), then tells the host
  // that every value and the project changed. False when it did not load.
  virtual bool load_preset(const FactoryPreset& preset) = 0;
};

}  // namespace zumbak
