#pragma once
// The sequencer's two patterns, A and B: 24 step masks, mask p * 12 + r for
// pattern p (0 = A, 1 = B) and row r (row order as kRowCodes). Bit s is
// step s (0..15).
//
// Threads: the audio thread reads every mask once per block (relaxed); the
// main thread toggles single steps (atomic exclusive-or, so two toggles never
// lose each other) and restores all masks (one relaxed store per mask). There
// is no lock and no ordering between masks. Every change is then counted in
// `changes` (release), so that a reader that finds the count unmoved may keep
// the masks it read before.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/params/kit.h"

namespace zumbak {

class PatternMemory {
 public:
  static constexpr std::size_t kRows = kPatternRows;
  static constexpr std::size_t kMasks = 2 * kRows;
  using Masks = std::array<uint16_t, kMasks>;

  PatternMemory() = default;
  PatternMemory(const PatternMemory&) = delete;
  PatternMemory& operator=(const PatternMemory&) = delete;

  uint16_t mask(std::size_t i) const { return masks_[i].load(std::memory_order_relaxed); }

  // How many toggles and stores there have been (acquire).
  uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

  // Flips one step; the caller has checked pattern <= 1, row <= 11, step <= 15.
  void toggle(unsigned pattern, unsigned row, unsigned step) {
    masks_[pattern * kRows + row].fetch_xor(static_cast<uint16_t>(1u << step),
                                            std::memory_order_relaxed);
    changes_.fetch_add(1, std::memory_order_release);
  }

  // All 24 masks, in mask order.
  Masks snapshot() const;
  void store(const Masks& masks);

  // The persisted "pattern" text: [[a0,...,a11],[b0,...,b11]], compact.
  std::string save_text() const;

  // Replaces all 24 masks from a pattern text, or none when it does not read.
  bool restore_text(std::string_view text);

  // The strict reader behind restore_text, without storing anything.
  static std::optional<Masks> parse_text(std::string_view text);

 private:
  std::array<std::atomic<uint16_t>, kMasks> masks_{};
  std::atomic<uint64_t> changes_{0};
};

static_assert(std::atomic<uint16_t>::is_always_lock_free);

}  // namespace zumbak
