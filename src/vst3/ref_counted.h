#pragma once
// An object of the plug-in's that a host holds through one or more
// interfaces: queryInterface answers FUnknown (as the first interface) and
// each interface, addRef and release count atomically for all of them, and
// the last release deletes the object. Made with one reference, the
// creator's.
//
// Threads: counting is safe from any thread; what the count guards is the
// derived class's business.

#include <atomic>

#include "vst3/abi/base.h"

namespace zumbak::vst3 {

template <typename Derived, typename First, typename... More>
class RefCounted : public First, public More... {
 public:
  tresult queryInterface(const TUID interface_id, void** obj) override {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (FUnknown::iid.matches(interface_id)) *obj = static_cast<First*>(this);
    if (*obj == nullptr &&
        !(answers<First>(interface_id, obj) || (answers<More>(interface_id, obj) || ...))) {
      return kNoInterface;
    }
    addRef();
    return kResultOk;
  }
  uint32_t addRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t release() override {
    const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 private:
  template <typename Interface>
  bool answers(const TUID interface_id, void** obj) {
    if (!Interface::iid.matches(interface_id)) return false;
    *obj = static_cast<Interface*>(this);
    return true;
  }

  std::atomic<uint32_t> refs_{1};
};

}  // namespace zumbak::vst3
