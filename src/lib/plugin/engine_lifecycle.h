#pragma once
// The life cycle of the plug-in object's engine as the format adapters run
// it: whether the host has the plug-in active, and the non-blocking claim
// (`EngineClaim`) that activation, reset and every block take, so that a
// host calling two of them at once gets a refusal instead of a torn engine.
// The adapters check their format's threads and order first and then only
// translate the answers. Any thread; nothing here waits, and the audio path
// pays one claim per call.

#include <atomic>

#include "lib/plugin/engine_claim.h"
#include "lib/plugin/plugin.h"

namespace zumbak {

class EngineLifecycle {
 public:
  explicit EngineLifecycle(Plugin& core) : core_(core) {}
  EngineLifecycle(const EngineLifecycle&) = delete;
  EngineLifecycle& operator=(const EngineLifecycle&) = delete;

  bool active() const noexcept { return active_.load(std::memory_order_acquire); }

  // A new engine at `sample_rate`, then active. False, with nothing changed,
  // while the engine is claimed or for a rate the plug-in object refuses.
  bool activate(double sample_rate) noexcept {
    EngineClaim claim(busy_);
    if (!claim || !core_.initialise(sample_rate)) return false;
    active_.store(true, std::memory_order_release);
    return true;
  }

  // Inactive, unless a block (or another call) holds the engine: false then.
  bool deactivate() noexcept {
    EngineClaim claim(busy_);
    if (!claim) return false;
    active_.store(false, std::memory_order_release);
    return true;
  }

  // Inactive at once: a block that runs meanwhile goes on to its end.
  void drop_active() noexcept { active_.store(false, std::memory_order_release); }

  // A new engine at the current rate; false while the engine is claimed.
  bool reset() noexcept {
    EngineClaim claim(busy_);
    if (!claim) return false;
    core_.reset();
    return true;
  }

  // The claim one block holds while it runs; a refusal when it is false.
  [[nodiscard]] EngineClaim claim_for_block() noexcept { return EngineClaim(busy_); }

  // After a saved state was applied: an active plug-in rebuilds its engine at
  // the current rate before its next block.
  void state_loaded() noexcept {
    if (active()) core_.request_reinitialise();
  }

  // Takes the claim for good, so that nothing reaches the engine again, for
  // an adapter about to free the plug-in; false while something holds it.
  bool retire() noexcept { return !busy_.test_and_set(std::memory_order_acquire); }

 private:
  Plugin& core_;
  std::atomic<bool> active_{false};
  std::atomic_flag busy_;
};

}  // namespace zumbak
