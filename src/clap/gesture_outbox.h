#pragma once
// The editor's parameter gestures on their way to a CLAP host. The panel's
// gestures (begin, value, end) are queued on the main thread; the next
// `process` or params `flush` writes them, in order, to its output events as
// gesture and value events, so that the host records automation and updates
// its own controls. A fixed ring, so that the audio thread neither allocates
// nor waits.
//
// Threads: one writer, the host's main thread (`push`); one reader at a
// time, whichever thread runs `process` or `flush` (`drain`), which CLAP
// never runs at once. When the ring is full (a host that neither processes
// nor flushes) the newest gesture is dropped; the parameter set already
// holds its value. Dropping never leaves a gesture open at the host: a
// begin is queued only with room kept for its end, so the end of every
// queued begin is queued too, the end of a dropped begin is dropped, and a
// begin inside an open gesture is dropped.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "clap/abi/events.h"
#include "lib/params/parameter_table.h"

namespace zumbak {

class GestureOutbox {
 public:
  enum class Kind : uint8_t { Begin, Value, End };

  // False when the gesture was dropped: the ring is full, a begin comes
  // while the parameter's gesture is open, or an end's begin was dropped.
  bool push(Kind kind, std::size_t param, double plain_value);

  // Writes every queued gesture to `out`, oldest first; stops, keeping the
  // rest, when the host's list refuses one.
  void drain(const clap::OutputEvents* out);

 private:
  struct Entry {
    Kind kind;
    uint16_t param;
    double plain_value;
  };
  static constexpr uint32_t kCapacity = 1024;  // a power of two

  // The writer's own record: gestures whose begin is queued and end is not
  // (each holds one slot back for its end), and those whose begin was dropped.
  enum class Open : uint8_t { No, Queued, Dropped };
  std::array<Open, kParamCount> open_{};
  uint32_t reserved_ = 0;

  bool has_room(uint32_t slots) const;
  void put(Kind kind, std::size_t param, double plain_value);

  std::array<Entry, kCapacity> ring_{};
  std::atomic<uint32_t> head_{0};  // next to read; written by the reader
  std::atomic<uint32_t> tail_{0};  // next to write; written by the writer
};

}  // namespace zumbak
