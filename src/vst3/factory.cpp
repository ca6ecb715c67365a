/*
 * Offers the host one plug-in class through a single factory object. Class queries accept index 0
 * only, and createInstance makes a new plug-in when the class id matches, then hands out the
 * interface asked for. The factory is static, so its reference count frees nothing.
 */
#include "vst3/factory.h"

#include <atomic>
#include <new>

#include "vst3/class_info.h"
#include "vst3/vst3_plugin.h"

namespace zumbak::vst3 {

namespace {

class Factory final : public IPluginFactory3 {
 public:
  tresult queryInterface(const TUID interface_id, void** obj) override {
    if (obj == nullptr) return kInvalidArgument;
    if (FUnknown::iid.matches(interface_id) || IPluginFactory::iid.matches(interface_id) ||
        IPluginFactory2::iid.matches(interface_id) || IPluginFactory3::iid.matches(interface_id)) {
      addRef();
      *obj = static_cast<IPluginFactory3*>(this);
      return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
  }
  uint32_t addRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t release() override {
    uint32_t n = refs_.load(std::memory_order_relaxed);
    // The count stops at the module's own reference: from 3 a release leaves 2, from 1 it stays 1,
    // so surplus releases cannot wrap it. A failed exchange reloads n, and the floor is tested
    // again.
    while (n > 1 && !refs_.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) {
    }
    return n > 1 ? n - 1 : 1;
  }

  tresult getFactoryInfo(PFactoryInfo* info) override {
    if (info == nullptr) return kInvalidArgument;
    fill_factory_info(*info);
    return kResultOk;
  }
  int32_t countClasses() override { return 1; }
  tresult getClassInfo(int32_t index, PClassInfo* info) override { return fill(index, info); }
  tresult getClassInfo2(int32_t index, PClassInfo2* info) override { return fill(index, info); }
  tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) override {
    return fill(index, info);
  }

  tresult createInstance(FIDString cid, FIDString interface_id, void** obj) override {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (!class_id().matches(cid)) return kResultFalse;
    auto* plugin = new (std::nothrow) Vst3Plugin();
    if (plugin == nullptr) return kOutOfMemory;
    // A failed query hands out no reference, so the release below gives up the plug-in's last one,
    // and the host sees kNoInterface whatever the query returned.
    const tresult result = plugin->queryInterface(interface_id, obj);
    plugin->release();  // the interface asked for holds the only reference
    return result == kResultOk ? kResultOk : kNoInterface;
  }

  tresult setHostContext(FUnknown*) override { return kResultOk; }

 private:
  // The module holds one reference for as long as it is loaded.
  std::atomic<uint32_t> refs_{1};

  template <typename Info>
  static tresult fill(int32_t index, Info* info) {
    if (info == nullptr || index != 0) return kInvalidArgument;
    fill_class_info(*info);
    return kResultOk;
  }
};

}  // namespace

IPluginFactory3& module_factory() {
  // Built on the first call, which C++ guards against concurrent callers.
  static Factory factory;
  return factory;
}

}  // namespace zumbak::vst3
