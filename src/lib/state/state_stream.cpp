/*
 * Moves the state document between a ParameterSet and a host byte stream, in two framings. Saving
 * builds the whole text with write_state before the first byte goes out. Loading collects the
 * whole text before load_state sees it, so a stream that fails or runs short leaves the parameters
 * as they were. An exception thrown on the way ends here and becomes false.
 */
#include "lib/state/state_stream.h"

#include <algorithm>
#include <string>

#include "lib/params/parameter_set.h"
#include "lib/state/state_document.h"

namespace zumbak {

namespace {

constexpr uint64_t kReadChunk = 64 * 1024;

// A sink may take only part of what it is offered, so the rest is offered again. A call that moves
// 0 bytes ends the loop as a failure, since repeating it might never finish.
bool write_all(ByteSink& sink, const char* data, uint64_t size) {
  while (size > 0) {
    const int64_t moved = sink.write(data, size);
    if (moved <= 0) return false;
    // A count above size is held to size; otherwise the subtraction would wrap and data would run
    // past the buffer.
    const auto n = static_cast<uint64_t>(moved) < size ? static_cast<uint64_t>(moved) : size;
    data += n;
    size -= n;
  }
  return true;
}

// Appends what the source hands out to `out` until `out` holds `limit`
// bytes or the source ends. The buffer grows a chunk at a time as bytes
// arrive, never ahead of them. False on a read error.
bool read_up_to(ByteSource& source, std::string& out, uint64_t limit) {
  while (out.size() < limit) {
    const std::size_t used = out.size();
    // With a limit of 100000, the first pass asks for 65536 bytes and, once those are filled, the
    // second asks for 34464.
    const uint64_t want = std::min<uint64_t>(limit - used, kReadChunk);
    out.resize(used + static_cast<std::size_t>(want));
    const int64_t moved = source.read(out.data() + used, want);
    if (moved < 0) return false;
    const uint64_t n = std::min<uint64_t>(static_cast<uint64_t>(moved), want);
    // Cuts the chunk back to the bytes that arrived, so out.size() never counts the zeros that the
    // first resize added.
    out.resize(used + static_cast<std::size_t>(n));
    if (n == 0) break;
  }
  return true;
}

// Unlike read_up_to, this treats the end of the source before size bytes as a failure.
bool read_all(ByteSource& source, char* data, uint64_t size) {
  while (size > 0) {
    const int64_t moved = source.read(data, size);
    if (moved <= 0) return false;
    const auto n = static_cast<uint64_t>(moved) < size ? static_cast<uint64_t>(moved) : size;
    data += n;
    size -= n;
  }
  return true;
}

}  // namespace

bool save_length_prefixed(const ParameterSet& params, ByteSink& sink) {
  try {
    const std::string document = write_state(params);
    unsigned char length[8];
    const auto size = static_cast<uint64_t>(document.size());
    // Shifting makes the byte order independent of the machine: a size of 300 is stored as 2c 01
    // and six zero bytes.
    for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(size >> (8 * i));
    return write_all(sink, reinterpret_cast<const char*>(length), sizeof length) &&
           write_all(sink, document.data(), size);
  } catch (...) {
    return false;
  }
}

bool load_length_prefixed(ParameterSet& params, ByteSource& source, uint64_t max_bytes) {
  try {
    unsigned char length[8];
    if (!read_all(source, reinterpret_cast<char*>(length), sizeof length)) return false;
    uint64_t size = 0;
    for (int i = 7; i >= 0; --i) size = (size << 8) | length[i];
    if (size > max_bytes) return false;
    std::string document;
    // read_up_to also returns true when the source ends early, so the size comparison is what
    // catches a short document.
    if (!read_up_to(source, document, size) || document.size() != size) return false;
    return load_state(params, document);
  } catch (...) {
    return false;
  }
}

bool save_whole_stream(const ParameterSet& params, ByteSink& sink) {
  try {
    const std::string document = write_state(params);
    const auto size = static_cast<uint64_t>(document.size());
    const int64_t moved = sink.write(document.data(), size);
    return moved >= 0 && static_cast<uint64_t>(moved) == size;
  } catch (...) {
    return false;
  }
}

bool load_whole_stream(ParameterSet& params, ByteSource& source, uint64_t max_bytes) {
  try {
    std::string document;
    // One byte past the cap is enough to see that a stream is too long.
    const uint64_t limit = max_bytes == UINT64_MAX ? max_bytes : max_bytes + 1;
    if (!read_up_to(source, document, limit) || document.size() > max_bytes) return false;
    return load_state(params, document);
  } catch (...) {
    return false;
  }
}

}  // namespace zumbak
