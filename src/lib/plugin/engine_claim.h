#pragma once
// A non-blocking claim on the plug-in object's engine, for the format
// adapters: initialise, reset and process each take it, so that a host that
// calls two of them at once gets a refusal instead of a torn engine. Nothing
// ever waits on it.

#include <atomic>

namespace zumbak {

class EngineClaim {
 public:
  explicit EngineClaim(std::atomic_flag& flag)
      : flag_(flag), held_(!flag.test_and_set(std::memory_order_acquire)) {}
  ~EngineClaim() {
    if (held_) flag_.clear(std::memory_order_release);
  }
  EngineClaim(const EngineClaim&) = delete;
  EngineClaim& operator=(const EngineClaim&) = delete;

  explicit operator bool() const { return held_; }

 private:
  std::atomic_flag& flag_;
  bool held_;
};

}  // namespace zumbak
