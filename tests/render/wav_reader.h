/*
 * Turns a whole WAV file held in memory into a WavFile, or into nullopt as soon as a check fails.
 * The header is checked first, then a cursor steps from chunk to chunk. The format chunk must come
 * before the data chunk, because its tag and bit depth choose how the sample bytes are decoded.
 */
#pragma once
// A small, strict reader of the WAV files the renderer writes, for tests:
// walks the RIFF chunks and decodes the data chunk to floats.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace zumbak::testing {

struct WavFile {
  std::uint16_t format_tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t bits = 0;
  std::optional<std::uint32_t> fact_frames;
  std::vector<float> samples;  // interleaved; integers scaled back by full scale
  std::size_t frames() const { return channels ? samples.size() / channels : 0; }
};

inline std::optional<WavFile> read_wav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
  auto u16 = [&](std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); };
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(u16(at) | (u16(at + 2) << 16));
  };
  auto tag = [&](std::size_t at, const char* t) { return std::memcmp(&b[at], t, 4) == 0; };
  // The RIFF size leaves out its own eight-byte preamble, so a 52-byte file must state 44. The
  // length test comes first so the reads after it stay in bounds.
  if (b.size() < 12 || !tag(0, "RIFF") || !tag(8, "WAVE") || u32(4) != b.size() - 8)
    return std::nullopt;

  WavFile wav;
  bool have_fmt = false;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::uint32_t size = u32(at + 4);
    const std::size_t body = at + 8;
    if (body + size > b.size()) return std::nullopt;
    if (tag(at, "fmt ")) {
      wav.format_tag = u16(body);
      wav.channels = u16(body + 2);
      wav.sample_rate = u32(body + 4);
      wav.bits = u16(body + 14);
      // Bytes per frame: stereo at 24 bits gives 2 * 24 / 8 = 6, and at 48000 Hz the byte rate
      // must then be 288000.
      const std::uint32_t align = wav.channels * wav.bits / 8u;
      if (u16(body + 12) != align || u32(body + 8) != wav.sample_rate * align) return std::nullopt;
      have_fmt = true;
    } else if (tag(at, "fact")) {
      wav.fact_frames = u32(body);
    } else if (tag(at, "data")) {
      if (!have_fmt) return std::nullopt;
      const std::size_t width = wav.bits / 8u;
      for (std::size_t p = body; p + width <= body + size; p += width) {
        if (wav.format_tag == 3 && wav.bits == 32) {
          const std::uint32_t bits = u32(p);
          float f = 0.0f;
          std::memcpy(&f, &bits, 4);
          wav.samples.push_back(f);
        } else if (wav.format_tag == 1 && wav.bits == 16) {
          wav.samples.push_back(static_cast<float>(static_cast<std::int16_t>(u16(p))) / 32767.0f);
        } else if (wav.format_tag == 1 && wav.bits == 24) {
          // Shifting up by 8 puts the sample's sign bit in bit 31, and the signed shift back
          // extends it: bytes FF FF FF become 0xFFFFFF00, then -1.
          const auto v =
              static_cast<std::int32_t>(
                  static_cast<std::uint32_t>(b[p] | (b[p + 1] << 8) | (b[p + 2] << 16)) << 8) >>
              8;
          wav.samples.push_back(static_cast<float>(v) / 8388607.0f);
        } else {
          return std::nullopt;
        }
      }
    }
    // Chunks start on even offsets, so an odd size is followed by a pad byte: body 20 with size 5
    // continues at 26.
    at = body + size + (size & 1u);
  }
  if (!have_fmt) return std::nullopt;
  return wav;
}

}  // namespace zumbak::testing
