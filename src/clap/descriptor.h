#pragma once
// The descriptor by which CLAP hosts list and name the plug-in.

#include "clap/abi/plugin.h"

namespace zumbak {

const clap::PluginDescriptor& clap_descriptor();

}  // namespace zumbak
