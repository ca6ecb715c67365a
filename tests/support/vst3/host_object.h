#pragma once
// Asking an object for an interface, and reference counting for the test
// host's own VST3 objects (streams, event lists, parameter changes, the
// component handler). Those live on the test's stack; the count only shows
// whether the plug-in gave back every reference it took.

#include <cstdint>

#include "vst3/abi/base.h"

namespace zumbak::testing {

// The interface of an object, with a reference the caller releases, or null.
template <typename Interface>
Interface* query_interface(vst3::FUnknown* object) {
  void* out = nullptr;
  if (object == nullptr || object->queryInterface(Interface::iid.data(), &out) != vst3::kResultOk) {
    return nullptr;
  }
  return static_cast<Interface*>(out);
}

template <typename Interface>
class HostObject : public Interface {
 public:
  vst3::tresult queryInterface(const vst3::TUID interface_id, void** obj) override {
    if (obj == nullptr) return vst3::kInvalidArgument;
    if (vst3::FUnknown::iid.matches(interface_id) || Interface::iid.matches(interface_id)) {
      addRef();
      *obj = static_cast<Interface*>(this);
      return vst3::kResultOk;
    }
    *obj = nullptr;
    return vst3::kNoInterface;
  }
  uint32_t addRef() override { return ++refs; }
  uint32_t release() override { return --refs; }

  uint32_t refs = 1;  // the test's own
};

// The same count for a host object that answers its own queries (or none).
template <typename Interface>
class Counted : public Interface {
 public:
  uint32_t addRef() override { return ++refs; }
  uint32_t release() override { return --refs; }
  uint32_t refs = 1;  // the test's own
};

}  // namespace zumbak::testing
