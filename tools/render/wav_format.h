#pragma once
// RIFF/WAVE encoding of a stereo render: the header for a known number of
// frames, and the conversion of float samples to the file's sample format.
//
// s16 and s24 are integer PCM (format tag 1): each sample is held within
// [-1, 1], scaled by 32767 or 8388607, rounded half away from zero; a NaN
// becomes 0. f32 is IEEE float (format tag 3) with a fact chunk, and carries
// the samples bit for bit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zumbak::render {

enum class SampleFormat { s16, s24, f32 };

std::optional<SampleFormat> parse_sample_format(std::string_view text);
constexpr std::size_t bytes_per_sample(SampleFormat format) {
  switch (format) {
    case SampleFormat::s16:
      return 2;
    case SampleFormat::s24:
      return 3;
    case SampleFormat::f32:
      return 4;
  }
  return 0;
}

// Largest number of frames whose file still fits the 32-bit RIFF sizes.
std::uint64_t max_wav_frames(SampleFormat format, unsigned channels);

// The bytes before the sample data. frames must not exceed max_wav_frames.
std::vector<std::uint8_t> wav_header(SampleFormat format, std::uint32_t sample_rate,
                                     unsigned channels, std::uint64_t frames);

// Appends one sample, little-endian, in the given format.
void append_sample(SampleFormat format, float sample, std::vector<std::uint8_t>& out);

// Appends the frames of the two channels interleaved left, right, packed a
// block at a time into the bytes of one resize.
void append_stereo(SampleFormat format, std::span<const float> left, std::span<const float> right,
                   std::vector<std::uint8_t>& out);

}  // namespace zumbak::render
