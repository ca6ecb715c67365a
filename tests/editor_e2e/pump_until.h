#pragma once
// Waits for a condition while pumping the editor as a host's timer does:
// polls every 10 ms up to a generous deadline, since the first opening of a
// web view can take seconds on a busy machine.

#include <chrono>
#include <thread>

namespace zumbak::testing {

inline constexpr std::chrono::seconds kEditorDeadline{90};

template <typename Pump, typename Done>
bool pump_until(Pump&& pump, Done&& done, std::chrono::milliseconds deadline = kEditorDeadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace zumbak::testing
