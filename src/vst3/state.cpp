// State through the host's IBStream. The component's state is the bare
// saved-state document: getState hands it over in one write, setState reads
// from the stream's position to its end; a failed or short read changes
// nothing. The controller side keeps no state of its own, because it shares
// the component's parameter set.

#include <climits>

#include "lib/state/state_stream.h"
#include "vst3/vst3_plugin.h"

namespace zumbak::vst3 {

namespace {

constexpr uint64_t kMaxCall = INT32_MAX;  // a stream call moves at most this many bytes

class StreamSink final : public ByteSink {
 public:
  explicit StreamSink(IBStream& stream) : stream_(stream) {}
  int64_t write(const void* data, uint64_t size) override {
    if (size > kMaxCall) return -1;
    int32_t written = 0;
    const tresult r = stream_.write(const_cast<void*>(data), static_cast<int32_t>(size), &written);
    return r == kResultOk && written >= 0 ? written : -1;
  }

 private:
  IBStream& stream_;
};

class StreamSource final : public ByteSource {
 public:
  explicit StreamSource(IBStream& stream) : stream_(stream) {}
  int64_t read(void* data, uint64_t size) override {
    int32_t got = 0;
    const auto want = static_cast<int32_t>(size < kMaxCall ? size : kMaxCall);
    const tresult r = stream_.read(data, want, &got);
    return r == kResultOk && got >= 0 && got <= want ? got : -1;
  }

 private:
  IBStream& stream_;
};

}  // namespace

tresult Vst3Plugin::get_component_state(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  StreamSink sink(*state);
  return save_whole_stream(*params_, sink) ? kResultOk : kResultFalse;
}

tresult Vst3Plugin::set_component_state(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  StreamSource source(*state);
  if (!load_whole_stream(*params_, source)) return kResultFalse;
  // An active plug-in starts again from the loaded state at its current rate.
  engine_.state_loaded();
  return kResultOk;
}

tresult Vst3Plugin::setComponentState(IBStream* state) {
  return state == nullptr ? kInvalidArgument : kResultOk;
}

tresult Vst3Plugin::set_controller_state(IBStream* state) {
  return state == nullptr ? kInvalidArgument : kResultOk;
}

tresult Vst3Plugin::get_controller_state(IBStream* state) {
  return state == nullptr ? kInvalidArgument : kResultOk;
}

}  // namespace zumbak::vst3
