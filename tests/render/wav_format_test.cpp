/*
 * Checks WAV headers and packed samples byte by byte. The header tests build a header and read its
 * fields back at fixed offsets with small little-endian readers, which keeps the expected layout
 * independent of the writing code. The sample tests append floats to a byte vector and decode the
 * result, covering rounding, clamping, special values and channel order. The last test ties the
 * two ways of packing together: a whole block must give the same bytes as single samples.
 */
#include "render/wav_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace zumbak::testing {
namespace {

using namespace render;

// The top byte is widened to unsigned before its shift, because a byte promotes to int and 0x80 <<
// 24 does not fit there. Nothing checks the range: four bytes must exist from `at` on. The bytes
// 44 AC 00 00 read as 0xAC44, which is 44100.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
         (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
// The result is unsigned; the sample tests cast it to int16_t to get the sign back.
std::uint16_t u16_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
// Takes exactly four characters, so the blank that ends "fmt " is part of the comparison.
std::string tag_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                     b.begin() + static_cast<std::ptrdiff_t>(at) + 4);
}

TEST(WavHeader, IntegerPcmHasThePlainFormatChunk) {
  for (auto [format, bits] :
       {std::pair{SampleFormat::s16, 16u}, std::pair{SampleFormat::s24, 24u}}) {
    const auto h = wav_header(format, 44100, 2, 1000);
    // Bytes per stereo frame: 4 for s16 and 6 for s24. With s24 the byte rate is therefore 264600
    // and the data size 6000.
    const std::uint32_t align = 2 * bits / 8;
    // Fatal on purpose: the reads below index the vector unchecked.
    ASSERT_EQ(h.size(), 44u);
    EXPECT_EQ(tag_at(h, 0), "RIFF");
    // The RIFF size leaves out its own eight leading bytes, so a 44-byte header counts as 36.
    EXPECT_EQ(u32_at(h, 4), 36 + 1000 * align);
    EXPECT_EQ(tag_at(h, 8), "WAVE");
    EXPECT_EQ(tag_at(h, 12), "fmt ");
    EXPECT_EQ(u32_at(h, 16), 16u);
    EXPECT_EQ(u16_at(h, 20), 1u);  // integer PCM
    EXPECT_EQ(u16_at(h, 22), 2u);
    EXPECT_EQ(u32_at(h, 24), 44100u);
    EXPECT_EQ(u32_at(h, 28), 44100 * align);
    EXPECT_EQ(u16_at(h, 32), align);
    EXPECT_EQ(u16_at(h, 34), bits);
    EXPECT_EQ(tag_at(h, 36), "data");
    EXPECT_EQ(u32_at(h, 40), 1000 * align);
  }
}

TEST(WavHeader, FloatHasFormatThreeAndAFactChunk) {
  const auto h = wav_header(SampleFormat::f32, 96000, 2, 777);
  // The 14 bytes more than in an integer header are the 2-byte extension size and the 12-byte fact
  // chunk.
  ASSERT_EQ(h.size(), 58u);
  EXPECT_EQ(u32_at(h, 4), 50 + 777 * 8);
  EXPECT_EQ(u32_at(h, 16), 18u);
  EXPECT_EQ(u16_at(h, 20), 3u);  // IEEE float
  EXPECT_EQ(u32_at(h, 28), 96000u * 8);
  EXPECT_EQ(u16_at(h, 32), 8u);
  EXPECT_EQ(u16_at(h, 34), 32u);
  EXPECT_EQ(u16_at(h, 36), 0u);  // no extension
  EXPECT_EQ(tag_at(h, 38), "fact");
  EXPECT_EQ(u32_at(h, 42), 4u);
  // The fact chunk counts frames, not single samples: 777, although two channels hold 1554 values.
  EXPECT_EQ(u32_at(h, 46), 777u);
  EXPECT_EQ(tag_at(h, 50), "data");
  EXPECT_EQ(u32_at(h, 54), 777u * 8);
}

TEST(WavHeader, TheLongestFileStillFitsTheRiffSize) {
  for (auto format : {SampleFormat::s16, SampleFormat::s24, SampleFormat::f32}) {
    const std::uint64_t frames = max_wav_frames(format, 2);
    const auto h = wav_header(format, 48000, 2, frames);
    // Computed in 64 bits, so a size past the 32-bit limit shows up instead of wrapping round.
    const std::uint64_t riff = h.size() - 8 + frames * 2 * bytes_per_sample(format);
    EXPECT_LE(riff, std::numeric_limits<std::uint32_t>::max());
    // One more stereo frame must no longer fit, which makes the limit exact. For s16 the largest
    // size is 4294967292, and four more bytes pass 4294967295.
    EXPECT_GT(riff + 2 * bytes_per_sample(format), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(u32_at(h, 4), riff);
  }
}

struct IntegerCase {
  float sample;
  std::int32_t s16;
  std::int32_t s24;
};

// Full scale is symmetric: -1 gives -32767, so -32768 is not expected even for minus infinity. NaN
// becomes silence.
TEST(WavSamples, IntegerSamplesAreRoundedAndHeldAtFullScale) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const IntegerCase cases[] = {
      {0.0f, 0, 0},
      {1.0f, 32767, 8388607},
      {-1.0f, -32767, -8388607},
      {0.25f, 8192, 2097152},     // 8191.75 and 2097151.75 round up
      {-0.25f, -8192, -2097152},  // and away from zero below it
      {1.5f, 32767, 8388607},
      {-7.0f, -32767, -8388607},
      {inf, 32767, 8388607},
      {-inf, -32767, -8388607},
      {nan, 0, 0},
      {1.0e-30f, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> s16, s24;
    append_sample(SampleFormat::s16, c.sample, s16);
    append_sample(SampleFormat::s24, c.sample, s24);
    ASSERT_EQ(s16.size(), 2u);
    ASSERT_EQ(s24.size(), 3u);
    EXPECT_EQ(static_cast<std::int16_t>(u16_at(s16, 0)), c.s16) << c.sample;
    // Moves the 24-bit value to the top of the word and shifts it back down, which copies its sign
    // bit. The bytes 01 00 80 become 0x80000100 and then -8388607.
    const std::int32_t v24 =
        static_cast<std::int32_t>((s24[0] | (s24[1] << 8) | (s24[2] << 16)) << 8) >> 8;
    EXPECT_EQ(v24, c.s24) << c.sample;
  }
}

// Every integer level and the samples around each half-way point between two
// levels round as std::round does (halves away from zero).
TEST(WavSamples, IntegerRoundingAgreesWithTheLibraryAtEveryHalf) {
  for (const auto& [format_of_case, scale] :
       {std::pair{SampleFormat::s16, 32767.0f}, std::pair{SampleFormat::s24, 8388607.0f}}) {
    // A structured binding cannot be captured by clang 14.
    const SampleFormat format = format_of_case;
    // Packs one sample and decodes it for either width. The bytes are joined low byte first, then
    // shifted up by 16 bits for s16 or 8 for s24 and back down as a signed value, so 0xFFFF reads
    // as -1.
    const auto level = [&](float sample) {
      std::vector<std::uint8_t> out;
      append_sample(format, sample, out);
      std::uint32_t v = 0;
      for (std::size_t b = 0; b < out.size(); ++b)
        v |= static_cast<std::uint32_t>(out[b]) << (8 * b);
      const unsigned shift = 32 - 8 * static_cast<unsigned>(out.size());
      return static_cast<std::int32_t>(v << shift) >> shift;
    };
    // For s24 this is 4195, which visits 4000 levels instead of nearly 16.8 million.
    const auto step =
        static_cast<int32_t>(scale) / 2000 + 1;  // s16: every level; s24: a sample of them
    // Counted rather than checked one by one, so a broken rounding reports one number and not
    // thousands of failures.
    int mismatches = 0;
    for (int32_t k = -static_cast<int32_t>(scale); k <= static_cast<int32_t>(scale);
         k += format == SampleFormat::s16 ? 1 : step) {
      // The half-way point is worked out in double, but turning it into a float can move it to
      // either side of the true half. Its two float neighbours are tested as well, so both
      // directions are covered. At the top level, k + 0.5 lies above full scale and tests the
      // clamp.
      const float half = static_cast<float>((k + 0.5) / static_cast<double>(scale));
      for (float s : {half, std::nextafter(half, -2.0f), std::nextafter(half, 2.0f),
                      static_cast<float>(k / static_cast<double>(scale))}) {
        if (level(s) != static_cast<std::int32_t>(std::round(std::clamp(s, -1.0f, 1.0f) * scale)))
          ++mismatches;
      }
    }
    EXPECT_EQ(mismatches, 0) << bytes_per_sample(format);
  }
}

TEST(WavSamples, FloatSamplesKeepTheirBits) {
  for (float x :
       {0.0f, -0.0f, 0.123456789f, -1.0f, 3.5f, std::numeric_limits<float>::denorm_min()}) {
    std::vector<std::uint8_t> out;
    append_sample(SampleFormat::f32, x, out);
    std::uint32_t expected = 0;
    // Compares bit patterns because -0.0f == 0.0f would hide a lost sign. The value 3.5 shows that
    // float samples are not clamped, and the smallest denormal that they are not flushed to zero.
    std::memcpy(&expected, &x, 4);
    EXPECT_EQ(u32_at(out, 0), expected);
  }
}

TEST(WavSamples, StereoIsInterleavedLeftFirst) {
  const float left[] = {0.25f, -1.0f};
  const float right[] = {-0.25f, 1.0f};
  std::vector<std::uint8_t> out;
  append_stereo(SampleFormat::s16, left, right, out);
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(static_cast<std::int16_t>(u16_at(out, 0)), 8192);
  EXPECT_EQ(static_cast<std::int16_t>(u16_at(out, 2)), -8192);
  EXPECT_EQ(static_cast<std::int16_t>(u16_at(out, 4)), -32767);
  EXPECT_EQ(static_cast<std::int16_t>(u16_at(out, 6)), 32767);
}

// A block packed at once holds, after what the buffer held before, the same
// bytes as its samples appended one by one, left first, in every format.
TEST(WavSamples, ABlockPacksTheSameBytesAsItsSamplesOneByOne) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> left = {0.0f, 0.25f, -0.25f, 1.0f,       -1.0f,
                                   1.5f, nan,   -inf,   0.3333333f, -0.0f};
  const std::vector<float> right = {1e-30f, -1.0f, 0.5f,     -0.75f, inf,
                                    0.1f,   -7.0f, 0.99999f, -0.5f,  2.0f};
  for (SampleFormat format : {SampleFormat::s16, SampleFormat::s24, SampleFormat::f32}) {
    // The two bytes already present show that packing appends: overwriting them or starting at the
    // wrong place would break the comparison.
    std::vector<std::uint8_t> one_by_one = {0xAB, 0xCD};
    for (std::size_t i = 0; i < left.size(); ++i) {
      append_sample(format, left[i], one_by_one);
      append_sample(format, right[i], one_by_one);
    }
    std::vector<std::uint8_t> block = {0xAB, 0xCD};
    append_stereo(format, left, right, block);
    // Compares bytes, so the NaN sample can match in f32, where comparing floats would always
    // fail.
    EXPECT_EQ(block, one_by_one) << bytes_per_sample(format);
  }
}

}  // namespace
}  // namespace zumbak::testing
