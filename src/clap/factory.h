#pragma once
// The plug-in factory: one plug-in, created for any host of a compatible
// CLAP version that asks for its identifier.

#include "clap/abi/plugin_factory.h"

namespace zumbak {

extern const clap::PluginFactory kClapPluginFactory;

}  // namespace zumbak
