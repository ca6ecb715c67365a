#pragma once
// The plug-in's 32 host parameters, the pattern memory and the editor width:
// everything the user sets, in one object shared through std::shared_ptr by
// the plug-in, the format adapter and the editor.
//
// Threads: every cell is a lock-free atomic and every access is relaxed. The
// audio thread reads `engine_value` (plain value plus host modulation) once
// per block. The host's threads and the editor write values through
// `set_normalised`; state restore writes through `set_plain`; the host's
// modulation arrives through `set_modulation`. A reader sees each value
// before or after a concurrent change, never torn; two values changed
// together may be seen in different blocks. Every write then counts itself
// in `changes` (release), so that a reader that finds the count where it
// last left it knows that no value has moved since, without reading them.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/params/parameter_table.h"
#include "lib/params/pattern_memory.h"

namespace zumbak {

class ParameterSet {
 public:
  static constexpr uint32_t kDefaultEditorWidth = 960;

  ParameterSet();
  ParameterSet(const ParameterSet&) = delete;
  ParameterSet& operator=(const ParameterSet&) = delete;

  // Unmodulated plain value: what the saved state and the panel use.
  double plain(std::size_t i) const { return plain_[i].load(std::memory_order_relaxed); }

  // Unmodulated normalised value (0..1) of the current plain value.
  double normalised(std::size_t i) const;

  // Plain value with the host's modulation offset applied and held in range:
  // what the audio engine reads.
  double engine_value(std::size_t i) const;

  // Host automation, text entry, panel gestures: clamps to 0..1, then snaps
  // floats to the 0.001 grid and stepped kinds to their nearest step.
  void set_normalised(std::size_t i, double n);

  // State restore: stores the plain value held within the parameter's range
  // but not snapped, so that a document written elsewhere with a value far
  // out of range (a decay of 100, a tempo of 6) reaches the engine, the
  // host's view and the next saved document as the same in-range value.
  void set_plain(std::size_t i, double v);

  // Host modulation offset in the host's value units (0..1 for floats, steps
  // 0..step_count for stepped kinds); 0 clears it.
  void set_modulation(std::size_t i, double offset);
  double modulation(std::size_t i) const { return mod_[i].load(std::memory_order_relaxed); }

  // How many value and modulation writes there have been (acquire).
  uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

  // Display text of a normalised value ("0.800", "120 BPM", "BD", "AB", "On"),
  // held within 0..1 first (not-a-number reads as 0).
  std::string value_text(std::size_t i, double normalised) const;

  // Host text entry: the normalised value that a text means, or nullopt when
  // the text is rejected (the parameter then stays as it was).
  std::optional<double> text_to_normalised(std::size_t i, std::string_view text) const;

  std::optional<std::size_t> find_id(std::string_view id) const;
  std::optional<std::size_t> find_host_number(uint32_t number) const;

  PatternMemory& pattern() { return pattern_; }
  const PatternMemory& pattern() const { return pattern_; }

  // Editor width in logical points; the editor height is width * 9 / 16.
  std::atomic<uint32_t>& editor_width() { return editor_width_; }
  const std::atomic<uint32_t>& editor_width() const { return editor_width_; }

  // The name of the factory preset last loaded, empty when the state came
  // from anywhere else. Saved with the state; main thread only.
  const std::string& loaded_preset() const { return loaded_preset_; }
  void set_loaded_preset(std::string_view name) { loaded_preset_.assign(name); }

 private:
  std::array<std::atomic<double>, kParamCount> plain_;
  std::array<std::atomic<double>, kParamCount> mod_;
  std::atomic<uint64_t> changes_{0};
  PatternMemory pattern_;
  std::atomic<uint32_t> editor_width_{kDefaultEditorWidth};
  std::string loaded_preset_;
};

static_assert(std::atomic<double>::is_always_lock_free);
static_assert(std::atomic<uint32_t>::is_always_lock_free);
static_assert(std::atomic<uint64_t>::is_always_lock_free);

}  // namespace zumbak
