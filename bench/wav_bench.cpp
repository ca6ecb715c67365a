// The cost of packing rendered samples into WAV bytes, per format: what
// zumbak-render pays on top of the engine for every block it writes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "render/wav_format.h"

namespace zumbak::bench {
namespace {

constexpr std::size_t kFrames = 4096;

void BM_PackStereo(benchmark::State& state) {
  const auto format = static_cast<render::SampleFormat>(state.range(0));
  std::vector<float> left(kFrames), right(kFrames);
  for (std::size_t i = 0; i < kFrames; ++i) {
    left[i] = std::sin(0.01f * static_cast<float>(i));
    right[i] = -left[i];
  }
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kFrames * 2 * 4);
  for (auto _ : state) {
    bytes.clear();
    render::append_stereo(format, left, right, bytes);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames));
}

// Arguments: the format (s16, s24, f32 in their enum order).
BENCHMARK(BM_PackStereo)->ArgName("format")->DenseRange(0, 2);

}  // namespace
}  // namespace zumbak::bench
