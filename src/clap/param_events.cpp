/*
 * Walks the host's list once, front to back, and writes each value or modulation straight into the
 * parameter set. Order matters: of two value events for one parameter, the later one is applied
 * last.
 */
#include "clap/param_events.h"

#include "clap/param_units.h"
#include "lib/params/parameter_set.h"

namespace zumbak {

namespace {

void apply_one(const clap::EventHeader& header, ParameterSet& params) {
  if (header.space_id != clap::kCoreEventSpaceId) return;
  // The size test guards the cast below it, since param_id and value lie beyond the common header.
  if (header.type == clap::kEventParamValue && header.size >= sizeof(clap::EventParamValue)) {
    const auto& e = reinterpret_cast<const clap::EventParamValue&>(header);
    if (const auto i = params.find_host_number(e.param_id)) {
      // With a maximum of 4, a host value of 3 is handed on as 3 / 4 = 0.75.
      params.set_normalised(*i, normalised_from_clap(kParams[*i], e.value));
    }
  } else if (header.type == clap::kEventParamMod && header.size >= sizeof(clap::EventParamMod)) {
    const auto& e = reinterpret_cast<const clap::EventParamMod&>(header);
    if (const auto i = params.find_host_number(e.param_id)) {
      params.set_modulation(*i, e.amount);
    }
  }
}

}  // namespace

void apply_param_events(const clap::InputEvents* events, ParameterSet& params) {
  if (events == nullptr || events->size == nullptr || events->get == nullptr) return;
  const uint32_t n = events->size(events);
  for (uint32_t k = 0; k < n; ++k) {
    const clap::EventHeader* header = events->get(events, k);
    if (header == nullptr) return;  // no event where the size says: the size is wrong
    apply_one(*header, params);
  }
}

}  // namespace zumbak
