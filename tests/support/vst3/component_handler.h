#pragma once
// A host's component handler that records every edit the plug-in reports
// through it, in order. Like many hosts' handlers it also answers
// IComponentHandler2 (unless `offer_handler2` is cleared) and counts the
// plug-in's setDirty calls.

#include <string>
#include <vector>

#include "support/vst3/host_object.h"
#include "vst3/abi/controller.h"

namespace zumbak::testing {

class RecordingComponentHandler final : public HostObject<vst3::IComponentHandler>,
                                        public vst3::IComponentHandler2 {
 public:
  vst3::tresult queryInterface(const vst3::TUID interface_id, void** obj) override {
    if (obj != nullptr && offer_handler2 && vst3::IComponentHandler2::iid.matches(interface_id)) {
      addRef();
      *obj = static_cast<vst3::IComponentHandler2*>(this);
      return vst3::kResultOk;
    }
    return HostObject::queryInterface(interface_id, obj);
  }
  uint32_t addRef() override { return HostObject::addRef(); }
  uint32_t release() override { return HostObject::release(); }

  vst3::tresult setDirty(vst3::TBool state) override {
    dirty_calls.push_back(state != 0);
    return vst3::kResultOk;
  }
  vst3::tresult requestOpenEditor(vst3::FIDString) override { return vst3::kResultFalse; }
  vst3::tresult startGroupEdit() override { return vst3::kResultOk; }
  vst3::tresult finishGroupEdit() override { return vst3::kResultOk; }

  vst3::tresult beginEdit(vst3::ParamID id) override { return note("begin", id, -1.0); }
  vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue v) override {
    return note("perform", id, v);
  }
  vst3::tresult endEdit(vst3::ParamID id) override { return note("end", id, -1.0); }
  vst3::tresult restartComponent(int32_t flags) override {
    restarts.push_back(flags);
    return vst3::kResultOk;
  }

  struct Call {
    std::string what;  // "begin", "perform" or "end"
    vst3::ParamID id;
    vst3::ParamValue value;  // -1 for begin and end
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;
  bool offer_handler2 = true;
  std::vector<bool> dirty_calls;  // the state of each setDirty
  std::vector<int32_t> restarts;  // the flags of each restartComponent

 private:
  vst3::tresult note(const char* what, vst3::ParamID id, vst3::ParamValue v) {
    calls.push_back({what, id, v});
    return vst3::kResultOk;
  }
};

}  // namespace zumbak::testing
