#include "clap/instance.h"

#include "clap/descriptor.h"
#include "clap/extensions.h"
#include "clap/note_events.h"
#include "clap/param_events.h"
#include "clap/transport.h"
#include "lib/plugin/output_channels.h"
#include "lib/plugin/refused_block.h"

namespace zumbak {

namespace {

ClapInstance* self(const clap::Plugin* plugin) {
  return ClapInstance::from(plugin);
}

bool plugin_init(const clap::Plugin* plugin) {
  ClapInstance* s = self(plugin);
  return s != nullptr && s->init();
}

void plugin_destroy(const clap::Plugin* plugin) {
  ClapInstance* s = self(plugin);
  if (s != nullptr && s->may_destroy()) delete s;
}

bool plugin_activate(const clap::Plugin* plugin, double sample_rate, uint32_t, uint32_t) {
  ClapInstance* s = self(plugin);
  return s != nullptr && s->activate(sample_rate);
}

void plugin_deactivate(const clap::Plugin* plugin) {
  if (ClapInstance* s = self(plugin)) s->deactivate();
}

bool plugin_start_processing(const clap::Plugin* plugin) {
  ClapInstance* s = self(plugin);
  return s != nullptr && s->start_processing();
}

void plugin_stop_processing(const clap::Plugin* plugin) {
  if (ClapInstance* s = self(plugin)) s->stop_processing();
}

void plugin_reset(const clap::Plugin* plugin) {
  if (ClapInstance* s = self(plugin)) s->reset();
}

clap::ProcessStatus plugin_process(const clap::Plugin* plugin, const clap::Process* process) {
  ClapInstance* s = self(plugin);
  return s != nullptr ? s->process(process) : clap::kProcessError;
}

const void* plugin_get_extension(const clap::Plugin* plugin, const char* id) {
  if (self(plugin) == nullptr || id == nullptr) return nullptr;
  if (const void* ext = clap_extension(id)) return ext;
  return editor_extension(id);
}

void plugin_on_main_thread(const clap::Plugin*) {}

// The channels of a block: its one port's, when the buffers are one port.
void use_outputs(const clap::Process& p, OutputChannels& out) {
  if (p.audio_outputs == nullptr || p.audio_outputs_count != 1) return;
  const clap::AudioBuffer& port = p.audio_outputs[0];
  out.use_bus(port.data32, port.channel_count, p.frames_count);
}

// Silence in every channel of every output port of a block the plug-in
// object refused, within the bound of refused_block.h.
void silence_outputs(const clap::Process& p) {
  if (p.audio_outputs == nullptr) return;
  silence_buses(p.audio_outputs_count, p.frames_count, [&p](uint32_t i) {
    const clap::AudioBuffer& port = p.audio_outputs[i];
    return OutputBus{port.data32, port.channel_count};
  });
}

}  // namespace

ClapInstance::ClapInstance(const clap::Host* host)
    : table_{&clap_descriptor(),
             this,
             plugin_init,
             plugin_destroy,
             plugin_activate,
             plugin_deactivate,
             plugin_start_processing,
             plugin_stop_processing,
             plugin_reset,
             plugin_process,
             plugin_get_extension,
             plugin_on_main_thread},
      host_(host),
      params_(core_.params()),
      engine_(core_) {}

ClapInstance* ClapInstance::from(const clap::Plugin* plugin) {
  if (plugin == nullptr || plugin->plugin_data == nullptr) return nullptr;
  auto* s = static_cast<ClapInstance*>(plugin->plugin_data);
  return &s->table_ == plugin ? s : nullptr;
}

bool ClapInstance::init() {
  if (initialised()) return false;
  host_.query_extensions();
  if (!host_.on_main_thread()) return false;
  initialised_.store(true, std::memory_order_release);
  return true;
}

bool ClapInstance::may_destroy() {
  // A block may be running while the host still calls itself processing, or
  // after a stop from another thread while `process` has not yet returned;
  // freeing the instance under it would crash, so such a destroy is refused.
  // The claim that tells is the one `process` already holds; a destroy that
  // gets it never gives it back, since the instance goes with it.
  if (processing() || !host_.on_main_thread()) return false;
  return engine_.retire();
}

bool ClapInstance::activate(double sample_rate) {
  if (!main_thread_call() || active()) return false;
  return engine_.activate(sample_rate);
}

void ClapInstance::deactivate() {
  if (!main_thread_call() || !active() || processing()) return;
  // Refused while a block still runs (stopped from another thread).
  engine_.deactivate();
}

bool ClapInstance::start_processing() {
  if (!host_.on_audio_thread() || !active() || processing()) return false;
  if (!engine_.reset()) return false;
  processing_.store(true, std::memory_order_release);
  return true;
}

void ClapInstance::stop_processing() {
  if (!host_.on_audio_thread() || !processing()) return;
  processing_.store(false, std::memory_order_release);
}

void ClapInstance::reset() {
  if (!host_.on_audio_thread() || !active()) return;
  engine_.reset();
}

clap::ProcessStatus ClapInstance::process(const clap::Process* p) {
  if (p == nullptr || !processing() || !host_.on_audio_thread()) return clap::kProcessError;
  const EngineClaim claim = engine_.claim_for_block();
  if (!claim) return clap::kProcessError;

  apply_param_events(p->in_events, *params_);
  gestures_.drain(p->out_events);
  const Transport transport = transport_from_clap(p->transport);
  ClapNoteQueue notes(p->in_events);
  OutputChannels out;
  use_outputs(*p, out);
  const ProcessStatus status =
      core_.process(out.data(), out.count(), p->frames_count, transport, notes);
  // Keep-alive is the plain continue status. A block that did not reach the
  // engine goes out silent, with the error status.
  if (status == ProcessStatus::KeepAlive) return clap::kProcessContinue;
  silence_outputs(*p);
  return clap::kProcessError;
}

void ClapInstance::flush(const clap::InputEvents* in, const clap::OutputEvents* out) {
  if (!initialised()) return;
  const bool right_thread = active() ? host_.on_audio_thread() : host_.on_main_thread();
  if (!right_thread) return;
  apply_param_events(in, *params_);
  gestures_.drain(out);
}

void ClapInstance::state_loaded() {
  engine_.state_loaded();
}

}  // namespace zumbak
