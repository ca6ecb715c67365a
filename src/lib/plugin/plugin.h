#pragma once
// The format-neutral plug-in object. Each format adapter (CLAP, VST3) and
// the editor attach to it and only translate: the adapter owns one Plugin,
// hands it the host's sample rate, transport, note events and output buffer,
// and shares `params()` and `playing_step()` with the editor.
//
// Threads:
// - Construction, `initialise` and destruction: the host's main thread (or
//   whichever thread activates the plug-in), never during `process`.
// - `process` and `reset`: the audio thread, or under the adapter's lock;
//   the adapter never runs them at the same time as each other or as
//   `initialise`. Neither allocates, locks, logs, throws or waits.
// - `request_reinitialise`: any thread, typically the main thread after a
//   saved state has been loaded into an active plug-in. It only sets an
//   atomic flag; the next `process` call rebuilds the engine at the current
//   sample rate before anything else, so the main thread never waits for the
//   audio thread.
// - `params()` and `playing_step()`: shared handles whose cells are atomics,
//   read and written from any thread with relaxed order. The playing-step
//   cell is written only by `process`, once per block that reaches the
//   engine.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "lib/engine/engine.h"
#include "lib/params/parameter_set.h"
#include "lib/plugin/block_entry.h"
#include "lib/plugin/note_queue.h"
#include "lib/plugin/transport.h"

namespace zumbak {

enum class ProcessStatus : uint8_t {
  Normal,     // the block did not reach the engine (wrong channel count)
  KeepAlive,  // keep calling, also while the output is silent
};

class Plugin {
 public:
  static constexpr double kDefaultSampleRate = 48000.0;

  // The sample rates the engine runs at. The top is where the engine's own
  // tables (the fixed sines) end, twice the 384 kHz hosts offer at most; far
  // above it the voices' per-sample coefficients round to nothing in 32-bit
  // float and a hit sticks at a constant or at full scale. The bottom is the
  // lowest standard audio rate (telephone audio), the lowest any host or
  // interface offers; the voices' filters are held below half the rate, so
  // they stay stable down to it.
  static constexpr double kMinSampleRate = 8000.0;
  static constexpr double kMaxSampleRate = 768000.0;

  // Parameters and pattern at their defaults, the playing-step cell at -1,
  // and an engine running at 48000 Hz until the first `initialise`. It builds
  // no fixed-sine tables: until then the engine computes those sines itself,
  // with the same samples.
  Plugin();
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  std::shared_ptr<ParameterSet> params() const { return params_; }
  std::shared_ptr<std::atomic<int32_t>> playing_step() const { return playing_step_; }

  // Whether a host's sample rate can drive the engine: within
  // kMinSampleRate..kMaxSampleRate (not a number is not).
  static constexpr bool usable_sample_rate(double sample_rate) noexcept {
    return sample_rate >= kMinSampleRate && sample_rate <= kMaxSampleRate;
  }

  // A new engine for the host's sample rate: all voices silent, the clock
  // and the master gain back at their start. Parameters, pattern and
  // playing-step cell are kept. An unusable rate is refused with false and
  // changes nothing. Allocates the fixed sines' tables when the rate is not
  // the one they were built for, so it belongs off the audio thread (as the
  // formats call it); without memory for them the engine computes those
  // sines instead, with the same samples.
  bool initialise(double sample_rate) noexcept;

  // A new engine for the current sample rate.
  void reset() noexcept;

  // Asks the audio thread to rebuild the engine at the current sample rate
  // at the start of its next block (initialise, then reset).
  void request_reinitialise() noexcept { reinitialise_.store(true, std::memory_order_release); }

  // One block: `outputs` holds `channel_count` channels of `frames` samples.
  // The note queue is always emptied. With exactly two channels the engine
  // renders into the first, the second gets a copy, the playing step is
  // published and the status is KeepAlive; with any other channel count
  // nothing is written and the status is Normal.
  ProcessStatus process(float* const* outputs, uint32_t channel_count, uint32_t frames,
                        const Transport& transport, NoteQueue& notes) noexcept;

  double sample_rate() const { return sample_rate_; }

  // The engine, for tests and tools that inspect its state.
  const Engine& engine() const { return engine_; }

 private:
  NoteTriggerList triggers_{};
  SnapshotReader snapshots_;
  PatternReader patterns_;
  std::shared_ptr<ParameterSet> params_;
  std::shared_ptr<std::atomic<int32_t>> playing_step_;
  std::unique_ptr<const FixedSines> fixed_sines_;  // for sample_rate_; read by engine_
  Engine engine_;
  double sample_rate_ = kDefaultSampleRate;
  std::atomic<bool> reinitialise_{false};

  // engine_ back to a new one's state at the current rate, in place, reading
  // fixed_sines_.
  void renew_engine() noexcept;
};

}  // namespace zumbak
