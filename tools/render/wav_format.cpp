/*
 * Builds the WAV header and turns float samples into the bytes that follow it. Numbers are split
 * by shifts, so the output is little-endian whatever the machine. The header and the frame limit
 * both take their overhead from chunks_before_data and so agree on what fits. For sample data the
 * format is switched on once per call, and templates then fix the sample width at compile time for
 * the inner loop.
 */
#include "render/wav_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zumbak::render {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;

void put_u16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFFu));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFFu));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put_u16(out, v & 0xFFFFu);
  put_u16(out, v >> 16);
}

// Takes exactly four characters and the closing zero, which is not written; a literal of another
// length does not compile.
void put_tag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Chunk bytes between "RIFF"'s size field and the sample data.
std::size_t chunks_before_data(SampleFormat format) {
  // Each 8 is a chunk's tag and size field. The sum is 4 + 24 + 8 = 36 for integer formats and 4 +
  // 26 + 12 + 8 = 50 for f32; it must match what wav_header writes.
  const std::size_t wave = 4;
  const std::size_t fmt = format == SampleFormat::f32 ? 8 + 18 : 8 + 16;
  const std::size_t fact = format == SampleFormat::f32 ? 8 + 4 : 0;
  return wave + fmt + fact + 8;
}

// Scales a sample to a signed integer of full scale `scale`, rounding
// halves away from zero; out-of-range values are held at full scale.
std::int32_t to_integer(float sample, float scale) {
  // NaN would pass both comparisons below unheld, and casting it to an integer is undefined.
  if (std::isnan(sample)) return 0;
  const float held = sample < -1.0f ? -1.0f : (sample > 1.0f ? 1.0f : sample);
  // std::round without the library call: below 2^23 the truncation and the
  // remainder it leaves are exact, so the half is seen exactly.
  const float v = held * scale;
  const auto whole = static_cast<std::int32_t>(v);
  const float rest = v - static_cast<float>(whole);
  // At most one correction applies. For s16, 0.5 gives 16383.5, so whole is 16383, rest 0.5 and
  // the result 16384; -0.5 gives -16384.
  return whole + (rest >= 0.5f ? 1 : 0) - (rest <= -0.5f ? 1 : 0);
}

template <SampleFormat F>
constexpr std::size_t kWidth = bytes_per_sample(F);

// One sample's bits as the format stores them (the low kWidth bytes).
template <SampleFormat F>
std::uint32_t encode(float sample) {
  if constexpr (F == SampleFormat::s16) {
    // A negative value wraps to two's complement, whose low bytes are the stored sample: -32767
    // becomes 0xFFFF8001, written as 01 80.
    return static_cast<std::uint32_t>(to_integer(sample, 32767.0f));
  } else if constexpr (F == SampleFormat::s24) {
    return static_cast<std::uint32_t>(to_integer(sample, 8388607.0f));
  } else {
    std::uint32_t bits = 0;
    // Copies the bits with no clamping, so values beyond full scale and NaNs reach the file as
    // they are.
    std::memcpy(&bits, &sample, sizeof bits);
    return bits;
  }
}

template <std::size_t Width>
void put_le(std::uint8_t* at, std::uint32_t v) {
  for (std::size_t b = 0; b < Width; ++b) at[b] = static_cast<std::uint8_t>(v >> (8 * b));
}

// Packs the frames into memory already sized for them, left then right.
template <SampleFormat F>
void pack_stereo(const float* left, const float* right, std::size_t frames, std::uint8_t* at) {
  constexpr std::size_t w = kWidth<F>;
  for (std::size_t i = 0; i < frames; ++i, at += 2 * w) {
    put_le<w>(at, encode<F>(left[i]));
    put_le<w>(at + w, encode<F>(right[i]));
  }
}

template <SampleFormat F>
void append_one(float sample, std::vector<std::uint8_t>& out) {
  // Kept as an index because resize may move the storage.
  const std::size_t start = out.size();
  out.resize(start + kWidth<F>);
  put_le<kWidth<F>>(out.data() + start, encode<F>(sample));
}

}  // namespace

std::optional<SampleFormat> parse_sample_format(std::string_view text) {
  if (text == "s16") return SampleFormat::s16;
  if (text == "s24") return SampleFormat::s24;
  if (text == "f32") return SampleFormat::f32;
  return std::nullopt;
}

std::uint64_t max_wav_frames(SampleFormat format, unsigned channels) {
  // The RIFF size field counts these chunks as well as the data, so it is the first to overflow.
  // For s16 stereo, (4294967295 - 36) / 4 allows 1073741814 frames.
  const std::uint64_t room = std::numeric_limits<std::uint32_t>::max() - chunks_before_data(format);
  return room / (bytes_per_sample(format) * channels);
}

std::vector<std::uint8_t> wav_header(SampleFormat format, std::uint32_t sample_rate,
                                     unsigned channels, std::uint64_t frames) {
  const auto bytes = static_cast<std::uint32_t>(bytes_per_sample(format));
  const auto block_align = static_cast<std::uint32_t>(bytes * channels);
  // Narrowing loses nothing only while frames stays within max_wav_frames. For example, 100 frames
  // of s24 stereo are 100 * 6 = 600 bytes, and the RIFF size is 636.
  const auto data_size = static_cast<std::uint32_t>(frames * block_align);
  const bool is_float = format == SampleFormat::f32;

  std::vector<std::uint8_t> out;
  put_tag(out, "RIFF");
  put_u32(out, static_cast<std::uint32_t>(chunks_before_data(format)) + data_size);
  put_tag(out, "WAVE");

  put_tag(out, "fmt ");
  // The float form is two bytes longer, for the extension size written below.
  put_u32(out, is_float ? 18 : 16);
  put_u16(out, is_float ? kFormatFloat : kFormatPcm);
  put_u16(out, channels);
  put_u32(out, sample_rate);
  put_u32(out, sample_rate * block_align);
  put_u16(out, block_align);
  put_u16(out, bytes * 8);
  if (is_float) {
    put_u16(out, 0);  // no extension bytes
    put_tag(out, "fact");
    put_u32(out, 4);
    put_u32(out, static_cast<std::uint32_t>(frames));
  }

  put_tag(out, "data");
  put_u32(out, data_size);
  return out;
}

void append_sample(SampleFormat format, float sample, std::vector<std::uint8_t>& out) {
  switch (format) {
    case SampleFormat::s16:
      return append_one<SampleFormat::s16>(sample, out);
    case SampleFormat::s24:
      return append_one<SampleFormat::s24>(sample, out);
    case SampleFormat::f32:
      return append_one<SampleFormat::f32>(sample, out);
  }
}

void append_stereo(SampleFormat format, std::span<const float> left, std::span<const float> right,
                   std::vector<std::uint8_t>& out) {
  // The shorter channel decides; what the longer one has beyond it is dropped.
  const std::size_t frames = std::min(left.size(), right.size());
  const std::size_t start = out.size();
  out.resize(start + frames * 2 * bytes_per_sample(format));
  // Taken only after the resize, which may have moved the bytes.
  std::uint8_t* at = out.data() + start;
  switch (format) {
    case SampleFormat::s16:
      return pack_stereo<SampleFormat::s16>(left.data(), right.data(), frames, at);
    case SampleFormat::s24:
      return pack_stereo<SampleFormat::s24>(left.data(), right.data(), frames, at);
    case SampleFormat::f32:
      return pack_stereo<SampleFormat::f32>(left.data(), right.data(), frames, at);
  }
}

}  // namespace zumbak::render
