#pragma once
// What the factory tells a scanning host about the module and its one
// class, in the 8-bit and the UTF-16 forms, all read from the identity
// constants.

#include "vst3/abi/factory.h"

namespace zumbak::vst3 {

// The class identifier: the 16 bytes of the text `ZumbakDrumUnit01`.
const Uid& class_id();

void fill_factory_info(PFactoryInfo& info);
void fill_class_info(PClassInfo& info);
void fill_class_info(PClassInfo2& info);
void fill_class_info(PClassInfoW& info);

}  // namespace zumbak::vst3
