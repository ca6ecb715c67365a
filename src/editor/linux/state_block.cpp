/*
 * Passes one text document and two counters from a writer to readers through a fixed-size shared
 * memory file, guarded by a sequence number instead of a lock. The writer makes the sequence odd,
 * changes the payload, then makes it even again. A reader copies the payload and keeps the copy if
 * the sequence was even before it and unchanged after it. Both ends hold a raw mapping, which is
 * null once the object has been moved from.
 */
#include "editor/linux/state_block.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zumbak::state_block {

namespace {

// The offsets must suit the type's alignment: the mapping starts on a page boundary, the 64-bit
// fields sit at 8 and 24, the 32-bit ones at 0, 4 and 16.
template <typename T>
T load(const unsigned char* base, std::size_t at, int order) {
  return __atomic_load_n(reinterpret_cast<const T*>(base + at), order);
}

template <typename T>
void store(unsigned char* base, std::size_t at, T value, int order) {
  __atomic_store_n(reinterpret_cast<T*>(base + at), value, order);
}

void unmap(const unsigned char* base) {
  if (base != nullptr) munmap(const_cast<unsigned char*>(base), kBytes);
}

}  // namespace

// The order of steps matters: the file gets its size before the seal that forbids growing, and is
// mapped writable before the seal that forbids new writable mappings.
std::optional<Writer> Writer::create() {
  const int fd = memfd_create("zumbak-panel-state", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return std::nullopt;
  void* mapped = MAP_FAILED;
  if (ftruncate(fd, static_cast<off_t>(kBytes)) == 0) {
    mapped = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  if (mapped == MAP_FAILED || fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK) != 0) {
    // The cleanup calls may overwrite errno, which the caller reads for the cause.
    const int error = errno;
    if (mapped != MAP_FAILED) munmap(mapped, kBytes);
    close(fd);
    errno = error;
    return std::nullopt;
  }
  // No write through any later mapping or write(): only ours stays
  // writable. Older kernels lack the seal; the readers map read-only anyway.
  fcntl(fd, F_ADD_SEALS, F_SEAL_FUTURE_WRITE);
  // Goes last, since no further seal can be added after it.
  fcntl(fd, F_ADD_SEALS, F_SEAL_SEAL);
  auto* base = static_cast<unsigned char*>(mapped);
  store<uint32_t>(base, kLengthAt, kNoDocument, __ATOMIC_RELAXED);
  // The new file is all zeros, so the sequence starts even and both counters at 0. The magic is
  // released last, so a reader that sees it also sees the length.
  store<uint32_t>(base, kMagicAt, kMagic, __ATOMIC_RELEASE);
  return Writer(fd, base);
}

Writer::Writer(Writer&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), base_(std::exchange(other.base_, nullptr)) {}

Writer& Writer::operator=(Writer&& other) noexcept {
  if (this != &other) {
    this->~Writer();
    fd_ = std::exchange(other.fd_, -1);
    base_ = std::exchange(other.base_, nullptr);
  }
  return *this;
}

Writer::~Writer() {
  unmap(base_);
  if (fd_ >= 0) close(fd_);
}

// With the sequence at 4, readers meet 5 during the write and 6 after it. The release fence keeps
// the payload stores from becoming visible ahead of the odd number, and the final release store
// keeps them from trailing the even one. The plain load suffices because there is a single writer.
void Writer::publish(std::string_view document, uint64_t change, uint64_t heard) {
  if (base_ == nullptr) return;
  const uint32_t sequence = load<uint32_t>(base_, kSequenceAt, __ATOMIC_RELAXED);
  store<uint32_t>(base_, kSequenceAt, sequence + 1, __ATOMIC_RELAXED);
  std::atomic_thread_fence(std::memory_order_release);
  if (document.size() <= kCapacity) {
    std::memcpy(base_ + kHeaderBytes, document.data(), document.size());
    store<uint32_t>(base_, kLengthAt, static_cast<uint32_t>(document.size()), __ATOMIC_RELAXED);
  } else {
    store<uint32_t>(base_, kLengthAt, kNoDocument, __ATOMIC_RELAXED);
  }
  store<uint64_t>(base_, kChangeAt, change, __ATOMIC_RELAXED);
  store<uint64_t>(base_, kHeardAt, heard, __ATOMIC_RELAXED);
  store<uint32_t>(base_, kSequenceAt, sequence + 2, __ATOMIC_RELEASE);
}

// Moves the sequence too, so a concurrent read() cannot pair the old document with a half-seen
// update.
void Writer::publish_heard(uint64_t heard) {
  if (base_ == nullptr) return;
  const uint32_t sequence = load<uint32_t>(base_, kSequenceAt, __ATOMIC_RELAXED);
  store<uint32_t>(base_, kSequenceAt, sequence + 1, __ATOMIC_RELAXED);
  std::atomic_thread_fence(std::memory_order_release);
  store<uint64_t>(base_, kHeardAt, heard, __ATOMIC_RELAXED);
  store<uint32_t>(base_, kSequenceAt, sequence + 2, __ATOMIC_RELEASE);
}

std::optional<Reader> Reader::open(int fd) {
  struct stat info {};
  const int seals = fcntl(fd, F_GET_SEALS);
  // A failed query returns -1, which has every bit set, so the sign is tested before the seal
  // bits.
  const bool sealed = seals >= 0 && (seals & F_SEAL_GROW) != 0 && (seals & F_SEAL_SHRINK) != 0;
  void* mapped = MAP_FAILED;
  if (sealed && fstat(fd, &info) == 0 && static_cast<std::size_t>(info.st_size) == kBytes) {
    mapped = mmap(nullptr, kBytes, PROT_READ, MAP_SHARED, fd, 0);
  }
  // The mapping outlives the descriptor.
  close(fd);
  if (mapped == MAP_FAILED) return std::nullopt;
  const auto* base = static_cast<const unsigned char*>(mapped);
  if (load<uint32_t>(base, kMagicAt, __ATOMIC_ACQUIRE) != kMagic) {
    unmap(base);
    return std::nullopt;
  }
  return Reader(base);
}

Reader::Reader(Reader&& other) noexcept : base_(std::exchange(other.base_, nullptr)) {}

Reader& Reader::operator=(Reader&& other) noexcept {
  if (this != &other) {
    unmap(base_);
    base_ = std::exchange(other.base_, nullptr);
  }
  return *this;
}

Reader::~Reader() {
  unmap(base_);
}

uint64_t Reader::change() const {
  return base_ != nullptr ? load<uint64_t>(base_, kChangeAt, __ATOMIC_ACQUIRE) : 0;
}

uint64_t Reader::heard() const {
  return base_ != nullptr ? load<uint64_t>(base_, kHeardAt, __ATOMIC_ACQUIRE) : 0;
}

std::optional<Document> Reader::read() const {
  if (base_ == nullptr) return std::nullopt;
  std::string text;
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    const uint32_t before = load<uint32_t>(base_, kSequenceAt, __ATOMIC_ACQUIRE);
    if ((before & 1) != 0) continue;
    const uint32_t length = load<uint32_t>(base_, kLengthAt, __ATOMIC_RELAXED);
    const uint64_t change = load<uint64_t>(base_, kChangeAt, __ATOMIC_RELAXED);
    const uint64_t heard = load<uint64_t>(base_, kHeardAt, __ATOMIC_RELAXED);
    const bool usable = length <= kCapacity;
    if (usable) text.assign(reinterpret_cast<const char*>(base_ + kHeaderBytes), length);
    // Keeps the copy's reads ahead of the second sequence load; if that load finds 7 where 6 was
    // seen first, the copy may be mixed and is thrown away.
    std::atomic_thread_fence(std::memory_order_acquire);
    if (load<uint32_t>(base_, kSequenceAt, __ATOMIC_RELAXED) != before) continue;
    // Read whole: a length out of bounds is what the block says, not a tear.
    if (!usable) return std::nullopt;
    return Document{change, heard, std::move(text)};
  }
  return std::nullopt;
}

}  // namespace zumbak::state_block
