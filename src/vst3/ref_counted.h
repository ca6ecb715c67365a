#pragma once
// An object of the plug-in's that a host holds through one interface:
// queryInterface answers FUnknown and that interface, addRef and release
// count atomically, and the last release deletes the object. Made with one
// reference, the creator's.
//
// Threads: counting is safe from any thread; what the count guards is the
// derived class's business.

#include <atomic>

#include "vst3/abi/base.h"

namespace zumbak::vst3 {

template <typename Derived, typename Interface>
class RefCounted : public Interface {
 public:
  tresult queryInterface(const TUID interface_id, void** obj) override {
    if (obj == nullptr) return kInvalidArgument;
    if (FUnknown::iid.matches(interface_id) || Interface::iid.matches(interface_id)) {
      addRef();
      *obj = static_cast<Interface*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  uint32_t addRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t release() override {
    const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete static_cast<Derived*>(this);
    return left;
  }

 private:
  std::atomic<uint32_t> refs_{1};
};

}  // namespace zumbak::vst3
