#pragma once
// The module's one factory, handed out by GetPluginFactory. It lives as long
// as the module: the host's references are counted but never free it.
//
// Threads: every call may come from any thread; nothing here keeps state
// but the host context, which is only stored.

#include "vst3/abi/factory.h"

namespace zumbak::vst3 {

IPluginFactory3& module_factory();

}  // namespace zumbak::vst3
