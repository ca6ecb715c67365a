#pragma once
// The shared block through which the page reads the panel's state without
// asking: a sealed memory file (memfd) that the plug-in makes, maps and
// writes, and that the page's web process maps read-only. It holds the
// latest state document and its change number behind a sequence lock.
//
// Layout (native byte order, fixed size kBytes):
//   0  u32 magic kMagic
//   4  u32 sequence: odd while the writer is inside, even otherwise
//   8  u64 change number of the document (0: none yet)
//   16 u32 the document's length in bytes, or kNoDocument
//   24 u64 heard: how many of the page's texts the plug-in had handled when
//          it wrote the block (the document reflects all of them)
//   kHeaderBytes.. the document (at most kCapacity bytes)
// The sequence, the numbers and the length are read and written as
// atomics; the document's bytes are copied between two fences and kept only
// when the sequence was even and unchanged around the copy.
//
// The file is sealed against growing and shrinking (a mapping of it can
// never fault), and, where the kernel can, against writes through any new
// mapping, so that only the plug-in's own mapping writes it. The reader
// trusts nothing it finds: it checks the seals, the size and the magic
// before it maps, and each length before it copies.
//
// Threads: one writer (the plug-in's pump) and any number of readers, in
// any processes; neither side ever waits for the other.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zumbak::state_block {

inline constexpr uint32_t kMagic = 0x31425a5a;  // "ZZB1"
inline constexpr std::size_t kBytes = 64 * 1024;
inline constexpr std::size_t kHeaderBytes = 64;
inline constexpr std::size_t kCapacity = kBytes - kHeaderBytes;
inline constexpr uint32_t kNoDocument = 0xffffffff;
inline constexpr std::size_t kMagicAt = 0;
inline constexpr std::size_t kSequenceAt = 4;
inline constexpr std::size_t kChangeAt = 8;
inline constexpr std::size_t kLengthAt = 16;
inline constexpr std::size_t kHeardAt = 24;
// A reader that finds the writer inside this many times in a row gives up
// for now (a write takes about a microsecond).
inline constexpr int kReadAttempts = 64;

class Writer {
 public:
  // A new block with no document, or null (with errno) when none can be
  // made.
  static std::optional<Writer> create();
  Writer(Writer&& other) noexcept;
  Writer& operator=(Writer&& other) noexcept;
  ~Writer();

  // The memory file, for handing to the reader's process (still owned).
  int descriptor() const { return fd_; }

  // Replaces the document. One longer than kCapacity leaves the block with
  // no document (readers then find none) under the new change number.
  void publish(std::string_view document, uint64_t change, uint64_t heard);
  // Only the number of texts heard: the document did not change.
  void publish_heard(uint64_t heard);

 private:
  Writer(int fd, unsigned char* base) : fd_(fd), base_(base) {}

  int fd_ = -1;
  unsigned char* base_ = nullptr;
};

struct Document {
  uint64_t change;
  uint64_t heard;
  std::string text;
};

class Reader {
 public:
  // Takes `fd` (closed here in every case) and maps it read-only when it is
  // a block as described above; null otherwise.
  static std::optional<Reader> open(int fd);
  Reader(Reader&& other) noexcept;
  Reader& operator=(Reader&& other) noexcept;
  ~Reader();

  // The numbers written last (0 before the first document).
  uint64_t change() const;
  uint64_t heard() const;
  // The document and its numbers, whole and as written; null when
  // there is none, when a length is out of bounds, or when every attempt
  // met the writer inside.
  std::optional<Document> read() const;

 private:
  explicit Reader(const unsigned char* base) : base_(base) {}

  const unsigned char* base_ = nullptr;
};

}  // namespace zumbak::state_block
