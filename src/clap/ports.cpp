// The one layout: no audio input, one stereo main output "Output", offered
// as the single audio-ports configuration "Stereo"; one note input that
// takes CLAP notes (preferred) and MIDI, and no note output.

#include "clap/extensions.h"
#include "clap/instance.h"
#include "clap/text_copy.h"
#include "lib/base/identity.h"

namespace zumbak {

namespace {

constexpr clap::Id kOutputPortId = 0;
constexpr clap::Id kStereoConfigId = 0;
constexpr clap::Id kNoteInputId = 0;

bool main_thread_call(const clap::Plugin* plugin) {
  const ClapInstance* s = ClapInstance::from(plugin);
  return s != nullptr && s->main_thread_call();
}

uint32_t audio_port_count(const clap::Plugin* plugin, bool is_input) {
  return main_thread_call(plugin) && !is_input ? 1 : 0;
}

bool audio_port_get(const clap::Plugin* plugin, uint32_t index, bool is_input,
                    clap::AudioPortInfo* info) {
  if (!main_thread_call(plugin) || is_input || index != 0 || info == nullptr) return false;
  info->id = kOutputPortId;
  copy_text(info->name, identity::kOutputPortName);
  info->flags = clap::kAudioPortIsMain;
  info->channel_count = identity::kOutputChannels;
  info->port_type = clap::kPortStereo;
  info->in_place_pair = clap::kInvalidId;
  return true;
}

uint32_t config_count(const clap::Plugin* plugin) {
  return main_thread_call(plugin) ? 1 : 0;
}

bool config_get(const clap::Plugin* plugin, uint32_t index, clap::AudioPortsConfig* config) {
  if (!main_thread_call(plugin) || index != 0 || config == nullptr) return false;
  config->id = kStereoConfigId;
  copy_text(config->name, identity::kLayoutName);
  config->input_port_count = 0;
  config->output_port_count = 1;
  config->has_main_input = false;
  config->main_input_channel_count = 0;
  // No input, but a text all the same: some hosts read it as one.
  config->main_input_port_type = "";
  config->has_main_output = true;
  config->main_output_channel_count = identity::kOutputChannels;
  config->main_output_port_type = clap::kPortStereo;
  return true;
}

// Selecting the one configuration there is succeeds while inactive.
bool config_select(const clap::Plugin* plugin, clap::Id config_id) {
  const ClapInstance* s = ClapInstance::from(plugin);
  return s != nullptr && s->main_thread_call() && !s->active() && config_id == kStereoConfigId;
}

uint32_t note_port_count(const clap::Plugin* plugin, bool is_input) {
  return main_thread_call(plugin) && is_input ? 1 : 0;
}

bool note_port_get(const clap::Plugin* plugin, uint32_t index, bool is_input,
                   clap::NotePortInfo* info) {
  if (!main_thread_call(plugin) || !is_input || index != 0 || info == nullptr) return false;
  info->id = kNoteInputId;
  info->supported_dialects = clap::kNoteDialectClap | clap::kNoteDialectMidi;
  info->preferred_dialect = clap::kNoteDialectClap;
  copy_text(info->name, identity::kNoteInputName);
  return true;
}

}  // namespace

const clap::PluginAudioPorts kClapAudioPorts = {audio_port_count, audio_port_get};
const clap::PluginAudioPortsConfig kClapAudioPortsConfig = {config_count, config_get,
                                                            config_select};
const clap::PluginNotePorts kClapNotePorts = {note_port_count, note_port_get};

}  // namespace zumbak
