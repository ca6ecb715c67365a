// The 32 parameters as CLAP hosts see them: id = host number, name = display
// name, no module, range 0..1 for floats and 0..step count (stepped) for the
// rest, automatable and modulatable. Values cross in the host's units
// (clap/param_units.h); texts are the parameter set's own.

#include <cstring>
#include <string>

#include "clap/extensions.h"
#include "clap/instance.h"
#include "clap/param_units.h"
#include "clap/text_copy.h"
#include "lib/params/parameter_set.h"
#include "lib/params/parameter_values.h"

namespace zumbak {

namespace {

// The instance and the parameter index for a main-thread call on a known
// parameter id.
struct Target {
  ClapInstance* instance = nullptr;
  std::size_t index = 0;
  explicit operator bool() const { return instance != nullptr; }
};

Target main_thread_target(const clap::Plugin* plugin, clap::Id param_id) {
  ClapInstance* s = ClapInstance::from(plugin);
  if (s == nullptr || !s->main_thread_call()) return {};
  const auto i = s->params().find_host_number(param_id);
  if (!i) return {};
  return {s, *i};
}

uint32_t count(const clap::Plugin* plugin) {
  const ClapInstance* s = ClapInstance::from(plugin);
  return s != nullptr && s->main_thread_call() ? static_cast<uint32_t>(kParamCount) : 0;
}

bool get_info(const clap::Plugin* plugin, uint32_t index, clap::ParamInfo* info) {
  const ClapInstance* s = ClapInstance::from(plugin);
  if (s == nullptr || !s->main_thread_call() || index >= kParamCount || info == nullptr) {
    return false;
  }
  const ParamInfo& p = kParams[index];
  info->id = host_number(p.id);
  info->flags = clap::kParamIsAutomatable | clap::kParamIsModulatable |
                (is_stepped(p) ? clap::kParamIsStepped : 0u);
  info->cookie = nullptr;
  copy_text(info->name, p.name);
  copy_text(info->module, "");
  info->min_value = 0.0;
  info->max_value = clap_max_value(p);
  info->default_value = p.default_plain;
  return true;
}

bool get_value(const clap::Plugin* plugin, clap::Id param_id, double* out) {
  const Target t = main_thread_target(plugin, param_id);
  if (!t || out == nullptr) return false;
  *out = clap_from_normalised(kParams[t.index], t.instance->params().normalised(t.index));
  return true;
}

bool value_to_text(const clap::Plugin* plugin, clap::Id param_id, double value, char* out,
                   uint32_t capacity) {
  const Target t = main_thread_target(plugin, param_id);
  if (!t || out == nullptr) return false;
  const std::string text =
      t.instance->params().value_text(t.index, normalised_from_clap(kParams[t.index], value));
  // The whole text or nothing: a cut text would show the wrong value.
  if (text.size() >= capacity) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// The answer is the value that the text sets, already on the parameter's
// grid, so that the host's display and the stored value agree.
bool text_to_value(const clap::Plugin* plugin, clap::Id param_id, const char* text, double* out) {
  const Target t = main_thread_target(plugin, param_id);
  if (!t || text == nullptr || out == nullptr) return false;
  const auto n = t.instance->params().text_to_normalised(t.index, text);
  if (!n) return false;
  *out = plain_from_normalised(kParams[t.index], *n);
  return true;
}

void flush(const clap::Plugin* plugin, const clap::InputEvents* in, const clap::OutputEvents* out) {
  if (ClapInstance* s = ClapInstance::from(plugin)) s->flush(in, out);
}

}  // namespace

const clap::PluginParams kClapParams = {count,         get_info,      get_value,
                                        value_to_text, text_to_value, flush};

}  // namespace zumbak
