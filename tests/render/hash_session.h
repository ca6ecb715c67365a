#pragma once
// Drives a plug-in block by block as a host does, for the stored-hash
// renders: each block gets its own size, transport, note events and
// parameter changes, and every output sample is folded into a 64-bit FNV-1a
// hash of its float bits.

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/plugin/plugin.h"
#include "lib/plugin/transport.h"

namespace zumbak::testing {

// FNV-1a over the bytes of each sample's bit pattern, low byte first.
class SampleHash {
 public:
  void add(float sample) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &sample, sizeof bits);
    for (int byte = 0; byte < 4; ++byte) {
      value_ ^= (bits >> (8 * byte)) & 0xFFu;
      value_ *= 0x100000001B3ull;
    }
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325ull;
};

// What one block gets; filled in by a scenario's per-block hook.
struct BlockInput {
  std::uint64_t index = 0;     // blocks before this one
  std::uint64_t position = 0;  // frames before this one
  std::uint32_t frames = 0;
  Transport transport;
  std::vector<NoteEvent> notes;
};

struct HashResult {
  std::uint64_t hash = 0;
  std::uint64_t frames = 0;
  bool channels_equal = true;
  bool finite_and_in_range = true;
  float peak = 0.0f;  // largest magnitude of the first channel
};

class HashSession {
 public:
  explicit HashSession(double sample_rate);

  Plugin& plugin() { return *plugin_; }
  ParameterSet& params() { return *plugin_->params(); }

  // Processes blocks until `frames` frames are out, sizes taken in turn from
  // `blocks` (a 0 is a block of no samples); `each_block` may set the
  // transport and notes and change parameters before the block runs.
  void run(std::uint64_t frames, const std::vector<std::uint32_t>& blocks,
           const std::function<void(BlockInput&, HashSession&)>& each_block = {});

  const HashResult& result() const { return result_; }

 private:
  std::unique_ptr<Plugin> plugin_;
  std::uint64_t blocks_done_ = 0;
  std::uint64_t position_ = 0;
  SampleHash hash_;
  HashResult result_;
};

}  // namespace zumbak::testing
