/*
 * Bytes sit in a vector with one position shared by reading, writing and seeking. The total in
 * `moved` is shared too, so reads count towards the same failure limit as writes. Seeking keeps
 * the position between 0 and the size, which the arithmetic in read and write relies on.
 */
#pragma once
// A host's state stream over memory. Reads may move at most `chunk` bytes per
// call, as real hosts' streams may; `fail_after` makes reads and writes
// report an error once that many bytes have moved.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "support/vst3/host_object.h"

namespace zumbak::testing {

class MemoryStream final : public HostObject<vst3::IBStream> {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::string_view text) : bytes(text.begin(), text.end()) {}

  vst3::tresult read(void* buffer, int32_t num_bytes, int32_t* num_bytes_read) override {
    // Counted before the checks, so refused and failing calls are included.
    ++reads;
    if (num_bytes < 0 || buffer == nullptr) return vst3::kInvalidArgument;
    // Tested before the transfer, so the call that crosses the limit still completes: with a limit
    // of 5, a first read of 8 succeeds and the next one fails.
    if (moved >= fail_after) return vst3::kInternalError;
    const auto left = static_cast<int64_t>(bytes.size()) - position;
    // With 10 bytes, position 4, a request for 8 and a chunk of 3, this is min(8, 6, 3) = 3. At
    // the end it is 0 and the call still returns kResultOk, so callers must look at the byte
    // count.
    const int64_t n = std::min({static_cast<int64_t>(num_bytes), left, chunk});
    if (n > 0) std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(n));
    position += n;
    moved += n;
    if (num_bytes_read != nullptr) *num_bytes_read = static_cast<int32_t>(n);
    return vst3::kResultOk;
  }

  vst3::tresult write(void* buffer, int32_t num_bytes, int32_t* num_bytes_written) override {
    ++writes;
    if (num_bytes < 0 || buffer == nullptr) return vst3::kInvalidArgument;
    if (moved >= fail_after) return vst3::kInternalError;
    const auto* p = static_cast<const char*>(buffer);
    // Drops everything past the position before appending: writing 3 bytes at position 2 of 10
    // leaves 5, not 10.
    bytes.resize(static_cast<std::size_t>(position));
    bytes.insert(bytes.end(), p, p + num_bytes);
    position += num_bytes;
    moved += num_bytes;
    if (num_bytes_written != nullptr) *num_bytes_written = num_bytes;
    return vst3::kResultOk;
  }

  vst3::tresult seek(int64_t pos, int32_t mode, int64_t* result) override {
    // Any mode other than set or current counts from the end.
    const int64_t base = mode == kIBSeekSet   ? 0
                         : mode == kIBSeekCur ? position
                                              : static_cast<int64_t>(bytes.size());
    const int64_t target = base + pos;
    // The end itself is allowed; a refused seek leaves the position unchanged.
    if (target < 0 || target > static_cast<int64_t>(bytes.size())) return vst3::kInvalidArgument;
    position = target;
    if (result != nullptr) *result = position;
    return vst3::kResultOk;
  }

  vst3::tresult tell(int64_t* pos) override {
    if (pos == nullptr) return vst3::kInvalidArgument;
    *pos = position;
    return vst3::kResultOk;
  }

  std::string text() const { return std::string(bytes.begin(), bytes.end()); }

  std::vector<char> bytes;
  int64_t position = 0;
  int64_t chunk = std::numeric_limits<int64_t>::max();
  int64_t fail_after = std::numeric_limits<int64_t>::max();
  int64_t moved = 0;
  int reads = 0;
  int writes = 0;
};

}  // namespace zumbak::testing
