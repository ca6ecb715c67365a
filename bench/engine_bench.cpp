// The engine's real-time factor: seconds of audio rendered per second of
// CPU, reported as the counter "rtf", with the CPU cost per output frame as
// "cpu/frame". Each run renders one bar first so that the voices ring, then
// a quarter of a second of audio per iteration.

#include <benchmark/benchmark.h>

#include "bench_rig.h"

namespace zumbak::bench {
namespace {

constexpr double kSecondsPerIteration = 0.25;

void run(benchmark::State& state, const Scene& scene) {
  Rig rig(scene);
  rig.render(16.0 * 15.0 / static_cast<double>(tempo_bpm(scene.tempo)));  // one bar
  uint64_t frames = 0;
  for (auto _ : state) frames += rig.render(kSecondsPerIteration);
  const auto f = static_cast<double>(frames);
  state.counters["rtf"] = benchmark::Counter(f / rig.sample_rate(), benchmark::Counter::kIsRate);
  state.counters["cpu/frame"] =
      benchmark::Counter(f, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

Scene with(Scene s, double rate, int64_t block) {
  s.sample_rate = rate;
  s.block = static_cast<uint32_t>(block);
  return s;
}

void BM_Demo(benchmark::State& state) {
  run(state, with(demo_scene(), static_cast<double>(state.range(0)), state.range(1)));
}

void BM_WorstCase(benchmark::State& state) {
  run(state, with(worst_scene(), static_cast<double>(state.range(0)), state.range(1)));
}

void BM_Voice(benchmark::State& state) {
  run(state, voice_scene(static_cast<uint8_t>(state.range(0))));
}

// Arguments: sample rate, block size.
void rates_and_blocks(benchmark::internal::Benchmark* b) {
  b->ArgNames({"rate", "block"});
  for (int64_t block : {1, 32, 512, 4096}) b->Args({48000, block});
  for (int64_t rate : {44100, 96000}) b->Args({rate, 512});
}

BENCHMARK(BM_Demo)->Apply(rates_and_blocks);
BENCHMARK(BM_WorstCase)->Apply(rates_and_blocks);
BENCHMARK(BM_Voice)->ArgName("voice")->DenseRange(0, 15);

}  // namespace
}  // namespace zumbak::bench
