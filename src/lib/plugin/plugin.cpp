#include "lib/plugin/plugin.h"

#include <algorithm>

#include "lib/plugin/denormal_guard.h"

namespace zumbak {

namespace {

// Tables for every rate the plug-in takes (kMinSampleRate..kMaxSampleRate);
// without the memory the engine computes those sines.
std::unique_ptr<const FixedSines> fixed_sines_for(double sample_rate) noexcept {
  try {
    return std::make_unique<const FixedSines>(static_cast<float>(sample_rate));
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

Plugin::Plugin()
    : params_(std::make_shared<ParameterSet>()),
      playing_step_(std::make_shared<std::atomic<int32_t>>(-1)),
      // The one place the kernels are chosen for this object: the engine
      // keeps them through every initialise and reset.
      engine_(static_cast<float>(kDefaultSampleRate), chosen_kernel_set()) {
  engine_.scratch.fixed_sines = fixed_sines_.get();
}

void Plugin::renew_engine() noexcept {
  engine_.reset(static_cast<float>(sample_rate_));
  engine_.scratch.fixed_sines = fixed_sines_.get();
}

bool Plugin::initialise(double sample_rate) noexcept {
  if (!usable_sample_rate(sample_rate)) return false;
  reinitialise_.store(false, std::memory_order_relaxed);
  sample_rate_ = sample_rate;
  // The tables are built once per rate: a host that activates again at the
  // same rate keeps them.
  if (!fixed_sines_ || fixed_sines_->sample_rate() != static_cast<float>(sample_rate)) {
    fixed_sines_.reset();
    fixed_sines_ = fixed_sines_for(sample_rate);
  }
  renew_engine();
  return true;
}

void Plugin::reset() noexcept {
  DenormalGuard guard;
  reinitialise_.store(false, std::memory_order_relaxed);
  renew_engine();
}

ProcessStatus Plugin::process(float* const* outputs, uint32_t channel_count, uint32_t frames,
                              const Transport& transport, NoteQueue& notes) noexcept {
  DenormalGuard guard;
  // A plain load first: the common block pays no locked instruction.
  if (reinitialise_.load(std::memory_order_relaxed) &&
      reinitialise_.exchange(false, std::memory_order_acquire)) {
    renew_engine();
  }

  const std::optional<HostPosition> host = host_position(transport, sample_rate_);
  const uint32_t count = collect_note_triggers(notes, triggers_);
  if (channel_count != 2) return ProcessStatus::Normal;

  const ParamSnapshot& snapshot = snapshots_.read(*params_);
  const PatternSnapshot& pattern = patterns_.read(params_->pattern());
  const int32_t step =
      process_block(engine_, outputs[0], frames, snapshot, pattern, host, triggers_.data(), count);
  if (outputs[1] != outputs[0]) std::copy_n(outputs[0], frames, outputs[1]);
  playing_step_->store(step, std::memory_order_relaxed);
  return ProcessStatus::KeepAlive;
}

}  // namespace zumbak
