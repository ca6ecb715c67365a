/*
 * Drives one plug-in instance through its CLAP function table. The usual path is construct,
 * bring_up, then process once per block, with the parameter and state helpers used in between.
 * Each helper sets the shared host role before calling in and leaves it there, so a direct call
 * through plugin() runs under the role of the last helper used.
 */
#include "support/clap/hosted_plugin.h"

#include <cmath>

#include "support/clap/memory_streams.h"
#include "support/host_number.h"

namespace zumbak::testing {

HostedPlugin::HostedPlugin(const ClapModule& module, FakeHost& host) : host_(host) {
  const clap::PluginFactory* factory = module.factory();
  // On either early return plugin_ stays null. The destructor allows for that but the other
  // helpers do not, so check plugin() first.
  if (factory == nullptr) return;
  // Takes the first plug-in the factory lists.
  const clap::PluginDescriptor* desc = factory->get_plugin_descriptor(factory, 0);
  if (desc == nullptr) return;
  host_.role = ThreadRole::Main;
  plugin_ = factory->create_plugin(factory, host_.host(), desc->id);
}

HostedPlugin::~HostedPlugin() {
  if (plugin_ == nullptr) return;
  stop_processing();
  deactivate();
  host_.role = ThreadRole::Main;
  plugin_->destroy(plugin_);
}

const void* HostedPlugin::extension(const char* id) const {
  return plugin_->get_extension(plugin_, id);
}

const clap::PluginParams& HostedPlugin::params() const {
  // Dereferenced unchecked: the plug-in must provide this extension, and likewise the one for
  // state().
  return *static_cast<const clap::PluginParams*>(extension(clap::kExtParams));
}

const clap::PluginState& HostedPlugin::state() const {
  return *static_cast<const clap::PluginState*>(extension(clap::kExtState));
}

bool HostedPlugin::init() {
  host_.role = ThreadRole::Main;
  return plugin_->init(plugin_);
}

bool HostedPlugin::activate(double sample_rate) {
  host_.role = ThreadRole::Main;
  // Promises blocks of 1 to 4096 frames, so the StereoBlock given to process must stay within
  // that.
  return plugin_->activate(plugin_, sample_rate, 1, 4096);
}

bool HostedPlugin::start_processing() {
  host_.role = ThreadRole::Audio;
  return plugin_->start_processing(plugin_);
}

void HostedPlugin::stop_processing() {
  host_.role = ThreadRole::Audio;
  plugin_->stop_processing(plugin_);
}

void HostedPlugin::deactivate() {
  host_.role = ThreadRole::Main;
  plugin_->deactivate(plugin_);
}

bool HostedPlugin::bring_up(double sample_rate) {
  // Stops at the first step that fails, leaving the later ones uncalled.
  return init() && activate(sample_rate) && start_processing();
}

clap::ProcessStatus HostedPlugin::process(StereoBlock& out, const EventList& events,
                                          const clap::EventTransport* transport) {
  return process(out, events.input(), transport);
}

clap::ProcessStatus HostedPlugin::process(StereoBlock& out, const clap::InputEvents* events,
                                          const clap::EventTransport* transport,
                                          const clap::OutputEvents* out_events) {
  // The channel table, buffer and process struct live on this stack frame, so they are valid only
  // during the call.
  float* channels[2] = {out.left.data(), out.right.data()};
  clap::AudioBuffer buffer{channels, nullptr, 2, 0, 0};
  clap::Process p{};
  // In CLAP, -1 means that no steady time is available.
  p.steady_time = -1;
  // The left channel sets the length, so the right one must be at least as long.
  p.frames_count = static_cast<uint32_t>(out.left.size());
  p.transport = transport;
  p.audio_outputs = &buffer;
  p.audio_outputs_count = 1;
  p.in_events = events;
  p.out_events = out_events;
  host_.role = ThreadRole::Audio;
  return plugin_->process(plugin_, &p);
}

double HostedPlugin::value(clap::Id id) const {
  host_.role = ThreadRole::Main;
  // If the plug-in writes no value the result stays NaN, which equals nothing, so a test's
  // equality check fails.
  double v = std::nan("");
  params().get_value(plugin_, id, &v);
  return v;
}

std::optional<clap::ParamInfo> HostedPlugin::param_info(std::string_view text_id) const {
  host_.role = ThreadRole::Main;
  const uint32_t count = params().count(plugin_);
  for (uint32_t i = 0; i < count; ++i) {
    clap::ParamInfo info{};
    // Matched by number, not name: text id "ab" would be 97 * 31 + 98 = 3105.
    if (params().get_info(plugin_, i, &info) && info.id == host_number_of(text_id)) return info;
  }
  return std::nullopt;
}

std::vector<unsigned char> HostedPlugin::save() const {
  host_.role = ThreadRole::Main;
  MemoryOutput out;
  // A refused save returns an empty vector, discarding whatever was already written.
  if (!state().save(plugin_, out.stream())) return {};
  return out.bytes;
}

bool HostedPlugin::load(const std::vector<unsigned char>& bytes) const {
  host_.role = ThreadRole::Main;
  MemoryInput in(bytes);
  return state().load(plugin_, in.stream());
}

}  // namespace zumbak::testing
