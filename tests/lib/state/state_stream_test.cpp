#include "lib/state/state_stream.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "lib/params/parameter_set.h"
#include "lib/state/state_document.h"
#include "support/set_fingerprint.h"

namespace zumbak::testing {
namespace {

// Keeps what it is given, taking at most `chunk` bytes per call and nothing
// after `capacity` bytes in all.
struct MemorySink final : ByteSink {
  std::string bytes;
  uint64_t chunk = UINT64_MAX;
  uint64_t capacity = UINT64_MAX;
  int64_t error_after_calls = -1;
  int calls = 0;

  int64_t write(const void* data, uint64_t size) override {
    if (calls++ == error_after_calls) return -1;
    const uint64_t room = capacity - bytes.size();
    const uint64_t n = std::min({size, chunk, room});
    bytes.append(static_cast<const char*>(data), n);
    return static_cast<int64_t>(n);
  }
};

// Hands out its bytes at most `chunk` at a time, then 0 at the end; or an
// error once `error_at` bytes have gone.
struct MemorySource final : ByteSource {
  std::string bytes;
  uint64_t chunk = UINT64_MAX;
  uint64_t error_at = UINT64_MAX;
  uint64_t position = 0;

  explicit MemorySource(std::string b) : bytes(std::move(b)) {}

  int64_t read(void* data, uint64_t size) override {
    if (position >= error_at) return -1;
    const uint64_t n = std::min({size, chunk, bytes.size() - position});
    std::memcpy(data, bytes.data() + position, n);
    position += n;
    return static_cast<int64_t>(n);
  }
};

// Spaces without end, counted as they go.
struct EndlessSpaces final : ByteSource {
  uint64_t handed = 0;

  int64_t read(void* data, uint64_t size) override {
    const uint64_t n = std::min<uint64_t>(size, 1 << 20);
    std::memset(data, ' ', n);
    handed += n;
    return static_cast<int64_t>(n);
  }
};

std::string length_prefix(uint64_t length) {
  std::string out(8, '\0');
  for (int i = 0; i < 8; ++i) out[i] = static_cast<char>(length >> (8 * i));
  return out;
}

class StateStream : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.set_normalised(param_index("master"), 0.25);
    saved_.pattern().toggle(1, 11, 15);
    saved_.editor_width().store(1200);
    document_ = write_state(saved_);
  }

  // Loading must fail and leave `target_` exactly as it was.
  template <typename Load>
  void expect_refused(Load load, MemorySource source, std::string_view why) {
    const auto before = fingerprint(target_);
    EXPECT_FALSE(load(target_, source, kMaxStateBytes)) << why;
    EXPECT_EQ(fingerprint(target_), before) << why;
  }

  template <typename Load>
  void expect_refused(Load load, std::string stream, std::string_view why) {
    expect_refused(load, MemorySource(std::move(stream)), why);
  }

  ParameterSet saved_;
  ParameterSet target_;
  std::string document_;
};

TEST_F(StateStream, LengthPrefixedRoundTripsThroughShortWritesAndReads) {
  for (const uint64_t chunk : {uint64_t{1}, uint64_t{3}, uint64_t{7}, UINT64_MAX}) {
    MemorySink sink;
    sink.chunk = chunk;
    ASSERT_TRUE(save_length_prefixed(saved_, sink));
    EXPECT_EQ(sink.bytes, length_prefix(document_.size()) + document_);

    ParameterSet loaded;
    MemorySource source(sink.bytes);
    source.chunk = chunk;
    ASSERT_TRUE(load_length_prefixed(loaded, source));
    EXPECT_EQ(fingerprint(loaded), fingerprint(saved_));
  }
}

TEST_F(StateStream, LengthPrefixedSaveFailsWhenTheSinkStalls) {
  MemorySink stalls;
  stalls.capacity = 20;  // takes the length and a little, then nothing
  EXPECT_FALSE(save_length_prefixed(saved_, stalls));

  MemorySink nothing;
  nothing.capacity = 0;
  EXPECT_FALSE(save_length_prefixed(saved_, nothing));

  MemorySink errors;
  errors.chunk = 5;
  errors.error_after_calls = 3;
  EXPECT_FALSE(save_length_prefixed(saved_, errors));
}

TEST_F(StateStream, LengthPrefixedLoadRefusesBadFraming) {
  const std::string fifty(50, ' ');
  expect_refused(load_length_prefixed, "", "no length");
  expect_refused(load_length_prefixed, std::string("\x10\0\0\0\0", 5), "five length bytes");
  expect_refused(load_length_prefixed, length_prefix(100) + fifty, "length 100, 50 bytes");
  expect_refused(load_length_prefixed, length_prefix(0), "empty document");
  expect_refused(load_length_prefixed, length_prefix(kMaxStateBytes + 1) + document_,
                 "length above 64 MiB");
  expect_refused(load_length_prefixed, length_prefix(UINT64_MAX) + document_, "huge length");
  expect_refused(load_length_prefixed, length_prefix(document_.size()) + "x" + document_,
                 "document that does not read");

  MemorySource errors(length_prefix(document_.size()) + document_);
  errors.chunk = 8;
  errors.error_at = 24;
  expect_refused(load_length_prefixed, errors, "read error");
}

TEST_F(StateStream, LengthPrefixedLoadReadsOnlyItsLength) {
  MemorySource source(length_prefix(document_.size()) + document_ + "trailing");
  ASSERT_TRUE(load_length_prefixed(target_, source));
  EXPECT_EQ(fingerprint(target_), fingerprint(saved_));
  EXPECT_EQ(source.position, 8 + document_.size());
}

TEST_F(StateStream, WholeStreamWritesOnceAndReadsToTheEnd) {
  MemorySink sink;
  ASSERT_TRUE(save_whole_stream(saved_, sink));
  EXPECT_EQ(sink.calls, 1);
  EXPECT_EQ(sink.bytes, document_);

  MemorySource source(document_);
  source.chunk = 13;
  ASSERT_TRUE(load_whole_stream(target_, source));
  EXPECT_EQ(fingerprint(target_), fingerprint(saved_));
}

TEST_F(StateStream, WholeStreamSaveFailsOnErrorOrShortWrite) {
  MemorySink errors;
  errors.error_after_calls = 0;
  EXPECT_FALSE(save_whole_stream(saved_, errors));

  MemorySink short_write;
  short_write.chunk = 10;
  EXPECT_FALSE(save_whole_stream(saved_, short_write));
  EXPECT_EQ(short_write.calls, 1);
}

TEST_F(StateStream, WholeStreamLoadRefusesBadStreams) {
  expect_refused(load_whole_stream, "", "empty stream");
  expect_refused(load_whole_stream, document_.substr(0, 50), "cut short");

  MemorySource errors(document_);
  errors.chunk = 16;
  errors.error_at = 32;
  expect_refused(load_whole_stream, errors, "read error");
}

// The cap is given small here; the 64 MiB one is the same comparison (and a
// length above it is refused above without reading a byte).
TEST_F(StateStream, BothFramingsLoadUpToTheCapAndRefuseMore) {
  struct CapCase {
    int64_t slack;  // cap minus the stream's document size
    bool loads;
  };
  const std::string padded = std::string(100, ' ') + document_;
  for (const CapCase c : {CapCase{0, true}, CapCase{1, true}, CapCase{-1, false}}) {
    const uint64_t cap = padded.size() + static_cast<uint64_t>(c.slack);
    SCOPED_TRACE(cap);
    ParameterSet whole;
    MemorySource whole_source(padded);
    whole_source.chunk = 7;
    EXPECT_EQ(load_whole_stream(whole, whole_source, cap), c.loads);
    ParameterSet prefixed;
    MemorySource prefixed_source(length_prefix(padded.size()) + padded);
    EXPECT_EQ(load_length_prefixed(prefixed, prefixed_source, cap), c.loads);
    if (c.loads) {
      EXPECT_EQ(fingerprint(whole), fingerprint(saved_));
      EXPECT_EQ(fingerprint(prefixed), fingerprint(saved_));
    } else {
      EXPECT_EQ(fingerprint(whole), fingerprint(ParameterSet{}));
      EXPECT_EQ(fingerprint(prefixed), fingerprint(ParameterSet{}));
    }
  }
}

// The whole-stream framing as a host uses it, with the default cap: a
// stream that never ends is refused once it passes 64 MiB.
TEST_F(StateStream, WholeStreamLoadStopsReadingPastTheDefaultCap) {
  EndlessSpaces spaces;
  const auto before = fingerprint(target_);
  EXPECT_FALSE(load_whole_stream(target_, spaces));
  EXPECT_GT(spaces.handed, kMaxStateBytes);
  EXPECT_LE(spaces.handed, kMaxStateBytes + (1 << 20));
  EXPECT_EQ(fingerprint(target_), before);
}

// Bytes the process has allocated now (glibc's count of heap and mapped
// blocks in use; the sanitizer's allocator keeps its own, so it is unused
// there).
[[maybe_unused]] std::size_t bytes_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A stream that promises 64 MiB and holds a hundred bytes costs a loader
// that reads as the bytes arrive about what arrived, not what was promised.
TEST_F(StateStream, LoadingMemoryFollowsTheBytesThatArrive) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own counts";
#else
  struct WatchedSource final : ByteSource {
    MemorySource inner;
    std::size_t baseline = bytes_in_use();
    std::size_t most = 0;
    explicit WatchedSource(std::string b) : inner(std::move(b)) {}
    int64_t read(void* data, uint64_t size) override {
      most = std::max(most, bytes_in_use() - std::min(baseline, bytes_in_use()));
      return inner.read(data, size);
    }
  };
  WatchedSource source(length_prefix(kMaxStateBytes) + std::string(100, ' '));
  EXPECT_FALSE(load_length_prefixed(target_, source));
  EXPECT_LT(source.most, std::size_t{1} << 20);
#endif
}

}  // namespace
}  // namespace zumbak::testing
