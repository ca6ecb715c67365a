// The controller side: the 32 parameters as VST3 hosts see them. Each is
// known by its host number, titled with its display name, and travels as a
// normalised value from 0 to 1; the stepped ones give their step count.

#include <cmath>

#include "lib/params/parameter_values.h"
#include "vst3/editor_view.h"
#include "vst3/text16.h"
#include "vst3/vst3_plugin.h"

namespace zumbak::vst3 {

int32_t Vst3Plugin::getParameterCount() {
  return static_cast<int32_t>(kParamCount);
}

// The only call here that takes a list position; the others look up the host number stored in
// info.id. The range check must come before the cast, since -1 would become a huge unsigned index
// into kParams.
tresult Vst3Plugin::getParameterInfo(int32_t param_index, ParameterInfo& info) {
  if (param_index < 0 || param_index >= getParameterCount()) return kInvalidArgument;
  const ParamInfo& p = kParams[static_cast<std::size_t>(param_index)];
  info.id = host_number(p.id);
  copy_text(info.title, p.name);
  copy_text(info.short_title, p.name);
  copy_text(info.units, "");
  info.step_count = p.step_count;
  // The table holds the default in plain units, while the host expects it between 0 and 1.
  info.default_normalized_value = normalised_from_plain(p, p.default_plain);
  info.unit_id = kRootUnitId;
  info.flags = ParameterInfo::kCanAutomate;
  return kResultOk;
}

tresult Vst3Plugin::getParamStringByValue(ParamID id, ParamValue value_normalized,
                                          String128 string) {
  const auto i = params_->find_host_number(id);
  if (!i || string == nullptr) return kInvalidArgument;
  const std::string text = params_->value_text(*i, value_normalized);
  // The parameter has decayed to a pointer, so the cast restores the array type with its bound of
  // 128 for copy_text; the host must supply that much room.
  TChar(&out)[128] = *reinterpret_cast<TChar(*)[128]>(string);
  copy_text(out, text);
  return kResultOk;
}

// An unknown id or null text is kInvalidArgument; text that yields no value is kResultFalse and
// leaves value_normalized untouched.
tresult Vst3Plugin::getParamValueByString(ParamID id, TChar* string, ParamValue& value_normalized) {
  const auto i = params_->find_host_number(id);
  if (!i || string == nullptr) return kInvalidArgument;
  const auto n = params_->text_to_normalised(*i, narrow_text(string, 128));
  if (!n) return kResultFalse;
  // The value that setting it stores: floats snapped to their grid, stepped
  // kinds on their step.
  const ParamInfo& p = kParams[*i];
  value_normalized = normalised_from_plain(p, plain_from_normalised(p, *n));
  return kResultOk;
}

// There is no error code to return, so an unknown id gives 0.0, which a caller cannot tell from a
// real zero.
ParamValue Vst3Plugin::normalizedParamToPlain(ParamID id, ParamValue value_normalized) {
  const auto i = params_->find_host_number(id);
  return i ? plain_from_normalised(kParams[*i], value_normalized) : 0.0;
}

ParamValue Vst3Plugin::plainParamToNormalized(ParamID id, ParamValue plain_value) {
  const auto i = params_->find_host_number(id);
  return i ? normalised_from_plain(kParams[*i], plain_value) : 0.0;
}

ParamValue Vst3Plugin::getParamNormalized(ParamID id) {
  const auto i = params_->find_host_number(id);
  return i ? params_->normalised(*i) : 0.0;
}

// Stores straight into the parameter set without going through gestures_, so a value the host sets
// is not reported back to it as an edit. NaN and infinities are refused before they reach the set.
tresult Vst3Plugin::setParamNormalized(ParamID id, ParamValue value) {
  const auto i = params_->find_host_number(id);
  if (!i || !std::isfinite(value)) return kInvalidArgument;
  params_->set_normalised(*i, value);
  return kResultOk;
}

// Null is accepted and drops the current handler; gestures_ does the reference counting.
tresult Vst3Plugin::setComponentHandler(IComponentHandler* handler) {
  gestures_.set_handler(handler);
  return kResultOk;
}

// Null is tested first because a string_view cannot be built from it. The view comes with one
// reference, which passes to the host.
IPlugView* Vst3Plugin::createView(FIDString name) {
  if (name == nullptr || std::string_view(name) != kEditorViewType) return nullptr;
  return create_editor_view(*this);
}

}  // namespace zumbak::vst3
