// The cost of a VST3 block that brings many parameter queues: the block's
// queues applied as the VST3 adapter applies them, then a 512-sample block
// rendered, per iteration. Each queue holds one point for one of the 32
// parameters in turn. A 512-sample block at 48 kHz lasts 10.7 ms; the
// counter "queue" is the cost per queue.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "lib/params/parameter_table.h"
#include "lib/plugin/plugin.h"
#include "lib/plugin/span_note_queue.h"
#include "vst3/process_inputs.h"

namespace zumbak::bench {
namespace {

template <typename Interface>
class Unshared : public Interface {
 public:
  vst3::tresult queryInterface(const vst3::TUID, void** obj) override {
    *obj = nullptr;
    return vst3::kNoInterface;
  }
  uint32_t addRef() override { return 1; }
  uint32_t release() override { return 1; }
};

class OnePointQueue final : public Unshared<vst3::IParamValueQueue> {
 public:
  OnePointQueue(vst3::ParamID id, double value) : id_(id), value_(value) {}
  vst3::ParamID getParameterId() override { return id_; }
  int32_t getPointCount() override { return 1; }
  vst3::tresult getPoint(int32_t index, int32_t& offset, vst3::ParamValue& value) override {
    if (index != 0) return vst3::kInvalidArgument;
    offset = 0;
    value = value_;
    return vst3::kResultOk;
  }
  vst3::tresult addPoint(int32_t, vst3::ParamValue, int32_t&) override {
    return vst3::kResultFalse;
  }

 private:
  vst3::ParamID id_;
  double value_;
};

class Changes final : public Unshared<vst3::IParameterChanges> {
 public:
  explicit Changes(std::size_t count) {
    queues_.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
      queues_.emplace_back(host_number(kParams[k % kParamCount].id), k % 2 == 0 ? 0.25 : 0.75);
    }
  }
  int32_t getParameterCount() override { return static_cast<int32_t>(queues_.size()); }
  vst3::IParamValueQueue* getParameterData(int32_t index) override {
    if (index < 0 || index >= getParameterCount()) return nullptr;
    return &queues_[static_cast<std::size_t>(index)];
  }
  vst3::IParamValueQueue* addParameterData(const vst3::ParamID&, int32_t&) override {
    return nullptr;
  }

 private:
  std::vector<OnePointQueue> queues_;
};

void BM_BlockWithParameterQueues(benchmark::State& state) {
  constexpr uint32_t kBlock = 512;
  const auto count = static_cast<std::size_t>(state.range(0));
  Changes changes(count);
  auto plugin = std::make_unique<Plugin>();
  plugin->initialise(48000.0);
  plugin->reset();
  std::vector<float> left(kBlock), right(kBlock);
  float* channels[] = {left.data(), right.data()};
  for (auto _ : state) {
    vst3::apply_parameter_changes(&changes, *plugin->params());
    SpanNoteQueue no_notes;
    plugin->process(channels, 2, kBlock, Transport{}, no_notes);
    benchmark::DoNotOptimize(left.data());
  }
  state.counters["queue"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(count),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_BlockWithParameterQueues)->ArgName("queues")->Arg(32)->Arg(100000);

}  // namespace
}  // namespace zumbak::bench
