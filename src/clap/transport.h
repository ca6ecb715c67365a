#pragma once
// The CLAP transport of a block as the format-neutral transport: positions
// and loop ends from their 31-bit fixed-point form, each only where the
// host's flags say it is valid, the loop only while it is active. No
// transport at all (offline rendering, some hosts when stopped) is a host
// that does not play.

#include "clap/abi/events.h"
#include "lib/plugin/transport.h"

namespace zumbak {

Transport transport_from_clap(const clap::EventTransport* t);

}  // namespace zumbak
