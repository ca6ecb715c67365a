// The saved-state document in the host's stream, with the CLAP framing: a
// 64-bit little-endian length, then the document. Main thread only.

#include "clap/extensions.h"
#include "clap/instance.h"
#include "lib/state/state_stream.h"

namespace zumbak {

namespace {

// Lets save_length_prefixed write to the host's C stream. The host's result is returned unchanged,
// so partial writes and errors are for the caller of write to handle. It keeps only a reference,
// so the stream must outlive the sink.
class StreamSink final : public ByteSink {
 public:
  explicit StreamSink(const clap::OutputStream& stream) : stream_(stream) {}
  int64_t write(const void* data, uint64_t size) override {
    return stream_.write(&stream_, data, size);
  }

 private:
  const clap::OutputStream& stream_;
};

// The reading counterpart, with the same rules for results and lifetime.
class StreamSource final : public ByteSource {
 public:
  explicit StreamSource(const clap::InputStream& stream) : stream_(stream) {}
  int64_t read(void* data, uint64_t size) override { return stream_.read(&stream_, data, size); }

 private:
  const clap::InputStream& stream_;
};

bool save(const clap::Plugin* plugin, const clap::OutputStream* stream) {
  ClapInstance* s = ClapInstance::from(plugin);
  // The function pointer is tested here because StreamSink calls it without a check.
  if (s == nullptr || !s->main_thread_call() || stream == nullptr || stream->write == nullptr) {
    return false;
  }
  StreamSink sink(*stream);
  return save_length_prefixed(s->params(), sink);
}

bool load(const clap::Plugin* plugin, const clap::InputStream* stream) {
  ClapInstance* s = ClapInstance::from(plugin);
  if (s == nullptr || !s->main_thread_call() || stream == nullptr || stream->read == nullptr) {
    return false;
  }
  StreamSource source(*stream);
  // A failed read returns before state_loaded, so the instance is told only of a document that was
  // loaded.
  if (!load_length_prefixed(s->params(), source)) return false;
  s->state_loaded();
  return true;
}

}  // namespace

const clap::PluginState kClapState = {save, load};

}  // namespace zumbak
