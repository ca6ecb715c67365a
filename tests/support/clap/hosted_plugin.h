#pragma once
// One plug-in instance created from the loaded module for a FakeHost, driven
// as a well-behaved host drives it: every helper first moves the simulated
// thread to where CLAP says the call belongs. Dropping it stops, deactivates
// and destroys the instance in that order.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "clap/abi/ext/audio_ports.h"
#include "clap/abi/ext/audio_ports_config.h"
#include "clap/abi/ext/note_ports.h"
#include "clap/abi/ext/params.h"
#include "clap/abi/ext/state.h"
#include "support/clap/clap_module.h"
#include "support/clap/event_list.h"
#include "support/clap/fake_host.h"
#include "support/stereo_block.h"

namespace zumbak::testing {

class HostedPlugin {
 public:
  HostedPlugin(const ClapModule& module, FakeHost& host);
  ~HostedPlugin();
  HostedPlugin(const HostedPlugin&) = delete;
  HostedPlugin& operator=(const HostedPlugin&) = delete;

  const clap::Plugin* plugin() const { return plugin_; }
  FakeHost& host() { return host_; }

  const void* extension(const char* id) const;
  const clap::PluginParams& params() const;
  const clap::PluginState& state() const;

  bool init();
  bool activate(double sample_rate);
  bool start_processing();
  void stop_processing();
  void deactivate();
  // init, activate and start_processing.
  bool bring_up(double sample_rate);

  clap::ProcessStatus process(StereoBlock& out, const EventList& events,
                              const clap::EventTransport* transport = nullptr);
  // The same with the host's own input event list (which may be null), and
  // where the host takes them, the plug-in's output events.
  clap::ProcessStatus process(StereoBlock& out, const clap::InputEvents* events,
                              const clap::EventTransport* transport = nullptr,
                              const clap::OutputEvents* out_events = nullptr);

  // Main-thread helpers over the params and state extensions.
  double value(clap::Id id) const;
  // The info of the parameter with text id `text_id`, found by walking the
  // host's list for its host number, as a host would look it up.
  std::optional<clap::ParamInfo> param_info(std::string_view text_id) const;
  std::vector<unsigned char> save() const;
  bool load(const std::vector<unsigned char>& bytes) const;

 private:
  FakeHost& host_;
  const clap::Plugin* plugin_ = nullptr;
};

}  // namespace zumbak::testing
