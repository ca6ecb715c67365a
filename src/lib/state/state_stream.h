#pragma once
// The saved-state document in the hosts' state streams. The format adapters
// wrap their host stream in a ByteSink or ByteSource and call one of the two
// framings:
// - length-prefixed (CLAP): a u64 little-endian length, then the document;
// - whole stream (VST3): the document alone, from the position to the end.
// A stream holding more than kMaxStateBytes of document is refused (tests
// pass a smaller cap). Loading reads the document as its bytes arrive, so
// its memory follows what the stream holds, not what its length promises.

#include <cstdint>

namespace zumbak {

class ParameterSet;

// Returns the number of bytes written (0 moves nothing), or < 0 on error.
struct ByteSink {
  virtual ~ByteSink() = default;
  virtual int64_t write(const void* data, uint64_t size) = 0;
};

// Returns the number of bytes read (0 at the end), or < 0 on error.
struct ByteSource {
  virtual ~ByteSource() = default;
  virtual int64_t read(void* data, uint64_t size) = 0;
};

inline constexpr uint64_t kMaxStateBytes = 64ull * 1024 * 1024;

// Writes the length and the document completely, in as many calls as the
// sink needs; a call that moves no byte or reports an error fails the save.
bool save_length_prefixed(const ParameterSet& params, ByteSink& sink);

// Reads the length and exactly that many bytes, then loads the document.
// Fewer than 8 length bytes, a length above the cap or a short document
// fail, and nothing is applied.
bool load_length_prefixed(ParameterSet& params, ByteSource& source,
                          uint64_t max_bytes = kMaxStateBytes);

// Hands the document to the sink in one call; fails when the sink reports
// an error or takes fewer bytes than it was given.
bool save_whole_stream(const ParameterSet& params, ByteSink& sink);

// Reads to the end of the source (at most the cap), then loads the document.
bool load_whole_stream(ParameterSet& params, ByteSource& source,
                       uint64_t max_bytes = kMaxStateBytes);

}  // namespace zumbak
