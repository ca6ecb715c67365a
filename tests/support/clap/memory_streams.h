#pragma once
// Host state streams over memory. A stream may move at most `chunk` bytes per
// call, as real hosts' streams may; `fail_after` makes the output stream
// refuse (write nothing) once that many bytes have been written.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "clap/abi/ext/state.h"

namespace zumbak::testing {

class MemoryOutput {
 public:
  explicit MemoryOutput(uint64_t chunk = std::numeric_limits<uint64_t>::max()) : chunk_(chunk) {
    stream_.ctx = this;
    stream_.write = [](const clap::OutputStream* s, const void* data, uint64_t size) -> int64_t {
      auto* self = static_cast<MemoryOutput*>(s->ctx);
      const uint64_t room = self->fail_after - std::min(self->fail_after, self->bytes.size());
      const uint64_t n = std::min({size, self->chunk_, room});
      const auto* p = static_cast<const unsigned char*>(data);
      self->bytes.insert(self->bytes.end(), p, p + n);
      ++self->calls;
      return static_cast<int64_t>(n);
    };
  }
  MemoryOutput(const MemoryOutput&) = delete;
  MemoryOutput& operator=(const MemoryOutput&) = delete;

  const clap::OutputStream* stream() const { return &stream_; }

  std::vector<unsigned char> bytes;
  uint64_t fail_after = std::numeric_limits<uint64_t>::max();
  int calls = 0;

 private:
  uint64_t chunk_;
  clap::OutputStream stream_;
};

class MemoryInput {
 public:
  explicit MemoryInput(std::vector<unsigned char> bytes,
                       uint64_t chunk = std::numeric_limits<uint64_t>::max())
      : bytes_(std::move(bytes)), chunk_(chunk) {
    stream_.ctx = this;
    stream_.read = [](const clap::InputStream* s, void* data, uint64_t size) -> int64_t {
      auto* self = static_cast<MemoryInput*>(s->ctx);
      const uint64_t left = self->bytes_.size() - self->pos_;
      const uint64_t n = std::min({size, self->chunk_, left});
      if (n > 0) std::memcpy(data, self->bytes_.data() + self->pos_, n);
      self->pos_ += n;
      return static_cast<int64_t>(n);
    };
  }
  MemoryInput(const MemoryInput&) = delete;
  MemoryInput& operator=(const MemoryInput&) = delete;

  const clap::InputStream* stream() const { return &stream_; }

 private:
  std::vector<unsigned char> bytes_;
  uint64_t pos_ = 0;
  uint64_t chunk_;
  clap::InputStream stream_;
};

// The CLAP framing of a document: its length as 8 little-endian bytes, then
// the document.
inline std::vector<unsigned char> framed(const std::string& document) {
  std::vector<unsigned char> out;
  uint64_t n = document.size();
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>((n >> (8 * i)) & 0xff));
  out.insert(out.end(), document.begin(), document.end());
  return out;
}

}  // namespace zumbak::testing
