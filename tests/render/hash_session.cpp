/*
 * Renders through one plug-in instance and gathers a hash, checks and a peak over all its output.
 * Position, block count and results carry on from one run call to the next, so a scenario can be
 * split into several runs.
 */
#include "hash_session.h"

#include <algorithm>
#include <cmath>

#include "lib/plugin/span_note_queue.h"

namespace zumbak::testing {

HashSession::HashSession(double sample_rate) : plugin_(std::make_unique<Plugin>()) {
  plugin_->initialise(sample_rate);
  plugin_->reset();
}

void HashSession::run(std::uint64_t frames, const std::vector<std::uint32_t>& blocks,
                      const std::function<void(BlockInput&, HashSession&)>& each_block) {
  const std::uint64_t end = position_ + frames;
  std::vector<float> left, right;
  // Needs at least one nonzero size in blocks, or position_ never reaches the end.
  for (std::size_t turn = 0; position_ < end; ++turn) {
    BlockInput in;
    in.index = blocks_done_;
    in.position = position_;
    // The last block is cut to fit: 1000 frames in blocks of 512 give 512, then 488.
    in.frames = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(blocks[turn % blocks.size()], end - position_));
    if (each_block) each_block(in, *this);

    left.assign(in.frames, 0.0f);
    right.assign(in.frames, 0.0f);
    float* channels[] = {left.data(), right.data()};
    SpanNoteQueue queue(in.notes);
    plugin_->process(channels, 2, in.frames, in.transport, queue);

    for (std::uint32_t i = 0; i < in.frames; ++i) {
      hash_.add(left[i]);
      // Compares bits, so 0.0 and -0.0 differ; one mismatch keeps the flag false for good.
      result_.channels_equal =
          result_.channels_equal && std::memcmp(&left[i], &right[i], sizeof(float)) == 0;
      result_.finite_and_in_range =
          result_.finite_and_in_range && std::isfinite(left[i]) && std::fabs(left[i]) <= 1.0f;
      result_.peak = std::max(result_.peak, std::fabs(left[i]));
    }
    position_ += in.frames;
    ++blocks_done_;
  }
  result_.hash = hash_.value();
  result_.frames = position_;
}

}  // namespace zumbak::testing
