// The shared state block: what the writer publishes reads back whole, a
// reader never returns a document torn by a write under way, and a block
// that is not what the writer makes (unsealed, another size, another magic,
// a length out of bounds, a writer that never leaves) is refused, so that
// nothing a peer hands over makes the reader fault or read out of bounds.

#include "editor/linux/state_block.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace zumbak::testing {
namespace {

namespace sb = state_block;

bool is_open(int fd) {
  return fcntl(fd, F_GETFD) != -1;
}

// A memory file laid out by hand: `fill` writes into its bytes, then the
// seals are added.
int crafted(std::size_t size, int seals, const std::function<void(unsigned char*)>& fill) {
  const int fd = memfd_create("crafted", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(ftruncate(fd, static_cast<off_t>(size)), 0);
  void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  EXPECT_NE(mapped, MAP_FAILED);
  fill(static_cast<unsigned char*>(mapped));
  munmap(mapped, size);
  if (seals != 0) {
    EXPECT_EQ(fcntl(fd, F_ADD_SEALS, seals), 0);
  }
  return fd;
}

template <typename T>
void put(unsigned char* base, std::size_t at, T value) {
  std::memcpy(base + at, &value, sizeof value);
}

// A well-formed block holding `text`, with one field then overwritten.
std::function<void(unsigned char*)> block_with(std::string_view text) {
  return [text](unsigned char* base) {
    put<uint32_t>(base, sb::kMagicAt, sb::kMagic);
    put<uint64_t>(base, sb::kChangeAt, 7);
    put<uint32_t>(base, sb::kLengthAt, static_cast<uint32_t>(text.size()));
    std::memcpy(base + sb::kHeaderBytes, text.data(), text.size());
  };
}

constexpr int kSealed = F_SEAL_GROW | F_SEAL_SHRINK;

TEST(StateBlock, WhatIsPublishedReadsBackWithItsNumbers) {
  std::optional<sb::Writer> writer = sb::Writer::create();
  ASSERT_TRUE(writer);
  std::optional<sb::Reader> reader = sb::Reader::open(dup(writer->descriptor()));
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->change(), 0u);
  EXPECT_FALSE(reader->read()) << "no document yet";

  writer->publish(R"({"step":3})", 1, 4);
  std::optional<sb::Document> document = reader->read();
  ASSERT_TRUE(document);
  EXPECT_EQ(document->text, R"({"step":3})");
  EXPECT_EQ(document->change, 1u);
  EXPECT_EQ(document->heard, 4u);
  EXPECT_EQ(reader->change(), 1u);

  writer->publish_heard(6);
  document = reader->read();
  ASSERT_TRUE(document);
  EXPECT_EQ(document->text, R"({"step":3})");
  EXPECT_EQ(document->change, 1u);
  EXPECT_EQ(reader->heard(), 6u);

  writer->publish(std::string(sb::kCapacity, 'x'), 2, 6);
  document = reader->read();
  ASSERT_TRUE(document) << "a document of the whole capacity fits";
  EXPECT_EQ(document->text.size(), sb::kCapacity);
  // One byte more: no document under the new number, never a cut one.
  writer->publish(std::string(sb::kCapacity + 1, 'x'), 3, 6);
  EXPECT_FALSE(reader->read());
  EXPECT_EQ(reader->change(), 3u);
}

TEST(StateBlock, TheReadersSideCanNeitherWriteNorResizeIt) {
  std::optional<sb::Writer> writer = sb::Writer::create();
  ASSERT_TRUE(writer);
  const int handed = dup(writer->descriptor());
  EXPECT_NE(ftruncate(handed, 1), 0);
  EXPECT_NE(ftruncate(handed, static_cast<off_t>(2 * sb::kBytes)), 0);
  EXPECT_EQ(mmap(nullptr, sb::kBytes, PROT_READ | PROT_WRITE, MAP_SHARED, handed, 0), MAP_FAILED);
  EXPECT_EQ(write(handed, "x", 1), -1);
  close(handed);
}

TEST(StateBlock, WhatIsNotABlockIsRefusedAndClosed) {
  const std::string text = "{}";
  const struct {
    const char* what;
    std::function<int()> make;
  } cases[] = {
      {"a pipe",
       [] {
         int ends[2];
         EXPECT_EQ(pipe(ends), 0);
         close(ends[1]);
         return ends[0];
       }},
      {"an unsealed file", [&] { return crafted(sb::kBytes, 0, block_with(text)); }},
      {"a file that may shrink",
       [&] { return crafted(sb::kBytes, F_SEAL_GROW, block_with(text)); }},
      {"a file that may grow",
       [&] { return crafted(sb::kBytes, F_SEAL_SHRINK, block_with(text)); }},
      {"a smaller file", [&] { return crafted(sb::kBytes / 2, kSealed, block_with(text)); }},
      {"a larger file", [&] { return crafted(2 * sb::kBytes, kSealed, block_with(text)); }},
      {"another magic",
       [&] {
         return crafted(sb::kBytes, kSealed, [&](unsigned char* base) {
           block_with(text)(base);
           put<uint32_t>(base, sb::kMagicAt, sb::kMagic + 1);
         });
       }},
      {"no descriptor", [] { return -1; }},
  };
  for (const auto& c : cases) {
    const int fd = c.make();
    EXPECT_FALSE(sb::Reader::open(fd)) << c.what;
    if (fd >= 0) {
      EXPECT_FALSE(is_open(fd)) << c.what;
    }
  }
  // The same block well formed and sealed is taken.
  const int fd = crafted(sb::kBytes, kSealed, block_with(text));
  std::optional<sb::Reader> reader = sb::Reader::open(fd);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(is_open(fd));
  ASSERT_TRUE(reader->read());
  EXPECT_EQ(reader->read()->text, text);
}

TEST(StateBlock, ALengthOutOfBoundsOrAWriterThatNeverLeavesGivesNoDocument) {
  const struct {
    const char* what;
    std::function<void(unsigned char*)> spoil;
  } cases[] = {
      {"one byte past the capacity",
       [](unsigned char* b) {
         put<uint32_t>(b, sb::kLengthAt, static_cast<uint32_t>(sb::kCapacity + 1));
       }},
      {"a huge length", [](unsigned char* b) { put<uint32_t>(b, sb::kLengthAt, 0xfffffffe); }},
      {"the writer inside", [](unsigned char* b) { put<uint32_t>(b, sb::kSequenceAt, 41); }},
  };
  for (const auto& c : cases) {
    const int fd = crafted(sb::kBytes, kSealed, [&](unsigned char* base) {
      block_with("{}")(base);
      c.spoil(base);
    });
    std::optional<sb::Reader> reader = sb::Reader::open(fd);
    ASSERT_TRUE(reader) << c.what;
    EXPECT_FALSE(reader->read()) << c.what;
  }
}

// Two documents of different lengths and letters, written over and over
// (each a few microseconds after the last, far more often than a pump)
// while the reader reads: each document read is one of them, whole, with
// its own change number.
TEST(StateBlock, AWriteUnderWayIsNeverReadTorn) {
  std::optional<sb::Writer> writer = sb::Writer::create();
  ASSERT_TRUE(writer);
  std::optional<sb::Reader> reader = sb::Reader::open(dup(writer->descriptor()));
  ASSERT_TRUE(reader);
  const std::string shorter(1000, 'a');
  const std::string longer(12000, 'b');
  writer->publish(shorter, 1, 1);
  std::atomic<bool> writing{true};
  std::thread writes([&] {
    for (uint64_t change = 2; writing.load(std::memory_order_relaxed); ++change) {
      writer->publish(change % 2 == 1 ? shorter : longer, change, change);
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(5);
      while (std::chrono::steady_clock::now() < until) {
      }
    }
  });
  int whole[2] = {0, 0};  // shorter, longer
  int torn = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((whole[0] < 500 || whole[1] < 500) && std::chrono::steady_clock::now() < give_up) {
    const std::optional<sb::Document> document = reader->read();
    if (!document) continue;
    const bool odd = document->change % 2 == 1;
    if (document->text == (odd ? shorter : longer) && document->heard == document->change) {
      ++whole[odd ? 0 : 1];
    } else {
      ++torn;
    }
  }
  writing = false;
  writes.join();
  EXPECT_GE(whole[0], 500);
  EXPECT_GE(whole[1], 500);
  EXPECT_EQ(torn, 0);
}

}  // namespace
}  // namespace zumbak::testing
