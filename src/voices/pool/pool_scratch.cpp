/*
 * Resets the pool's working state member by member, the resident lanes first, then the pass
 * buffers and the marks.
 */
#include "voices/pool/pool_scratch.h"

#include <cstring>

namespace zumbak {

void ResidentLanes::clear() {
  env = {};
  sines = {};
  noise = NoiseLanes{};
  first = {};
  second = {};
  banks_of_2.fill(SquareBankFast<2>{});
  banks_of_6.fill(SquareBankFast<6>{});
  loaded = sources = can_end = monotone = 0;
  edits.fill(0);
  pool = nullptr;
}

void PoolScratch::clear() {
  lanes.clear();
  // All-zero bytes are 0.0f; sizeof spans all 129 rows, one more than kPoolChunk.
  std::memset(gain, 0, sizeof gain);
  std::memset(sine_argument, 0, sizeof sine_argument);
  std::memset(sine_row_argument, 0, sizeof sine_row_argument);
  std::memset(sine_row, 0, sizeof sine_row);
  std::memset(first_in, 0, sizeof first_in);
  std::memset(first_out, 0, sizeof first_out);
  std::memset(second_out, 0, sizeof second_out);
  std::memset(bank, 0, sizeof bank);
  marks = PoolMarks{};
  // Reset with the marks, so their zeros cannot pass for marks taken at the old rate.
  marks_rate = 0.0f;
}

}  // namespace zumbak
