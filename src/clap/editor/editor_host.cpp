/*
 * Carries the panel's calls to the host. A gesture call goes into the instance's outbox and then
 * asks for a flush, which is what makes an idle host come and drain it. A value is written to the
 * parameter set first, so the queued event is built from what the set holds afterwards.
 */
#include "clap/editor/editor_host.h"

#include <string>

#include "clap/abi/ext/log.h"
#include "clap/extensions.h"
#include "clap/instance.h"
#include "clap/param_units.h"
#include "editor/editor_size.h"
#include "lib/params/parameter_set.h"
#include "lib/params/parameter_table.h"

namespace zumbak {

void ClapEditorContext::begin_gesture(std::size_t index) {
  if (index >= kParamCount) return;
  instance_.gestures().push(GestureOutbox::Kind::Begin, index, 0.0);
  request_flush();
}

void ClapEditorContext::set_normalised(std::size_t index, double normalised) {
  if (index >= kParamCount) return;
  ParameterSet& params = instance_.params();
  params.set_normalised(index, normalised);
  // The host hears the value as stored, in its own units.
  const double plain = clap_from_normalised(kParams[index], params.normalised(index));
  instance_.gestures().push(GestureOutbox::Kind::Value, index, plain);
  request_flush();
}

void ClapEditorContext::end_gesture(std::size_t index) {
  if (index >= kParamCount) return;
  instance_.gestures().push(GestureOutbox::Kind::End, index, 0.0);
  request_flush();
}

bool ClapEditorContext::request_resize(uint32_t width, uint32_t height) {
  const clap::HostGui* gui = instance_.host().gui();
  if (gui == nullptr) return false;
  // The panel asks in its own points, so the size is scaled before it leaves; the result is the
  // host's own answer.
  const ViewBounds pixels = to_pixels({width, height}, pixel_scale(scale_));
  return gui->request_resize(instance_.host().host(), pixels.width, pixels.height);
}

void ClapEditorContext::mark_dirty() {
  instance_.host().mark_dirty();
}

bool ClapEditorContext::load_preset(const FactoryPreset& preset) {
  return load_factory_preset_for_host(instance_, preset);
}

// Runs after a push whatever the push returned, so a dropped event still leads to a request that
// drains the older ones.
void ClapEditorContext::request_flush() const {
  if (const clap::HostParams* params = instance_.host().params()) {
    params->request_flush(instance_.host().host());
  }
}

void ClapLog::write(LogLevel level, std::string_view target, std::string_view text) {
  const clap::HostLog* log = instance_.host().log();
  if (log == nullptr) {
    fallback_.write(level, target, text);
    return;
  }
  // Indexed by the numeric value of LogLevel, so the order here must follow that enumeration, and
  // a new level needs an entry or the lookup runs past the end.
  static constexpr clap::LogSeverity kSeverity[] = {clap::kLogDebug, clap::kLogInfo,
                                                    clap::kLogWarning, clap::kLogError};
  // The views need not end in a null, which the host's C string must. Target "view" and text
  // "opened" give "[view] opened".
  std::string line = "[";
  line.append(target).append("] ").append(text);
  log->log(instance_.host().host(), kSeverity[static_cast<int>(level)], line.c_str());
}

}  // namespace zumbak
