#pragma once
// A host's component handler that records every edit the plug-in reports
// through it, in order.

#include <string>
#include <vector>

#include "support/vst3/host_object.h"
#include "vst3/abi/controller.h"

namespace zumbak::testing {

class RecordingComponentHandler final : public HostObject<vst3::IComponentHandler> {
 public:
  vst3::tresult beginEdit(vst3::ParamID id) override { return note("begin", id, -1.0); }
  vst3::tresult performEdit(vst3::ParamID id, vst3::ParamValue v) override {
    return note("perform", id, v);
  }
  vst3::tresult endEdit(vst3::ParamID id) override { return note("end", id, -1.0); }
  vst3::tresult restartComponent(int32_t) override { return vst3::kResultOk; }

  struct Call {
    std::string what;  // "begin", "perform" or "end"
    vst3::ParamID id;
    vst3::ParamValue value;  // -1 for begin and end
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> calls;

 private:
  vst3::tresult note(const char* what, vst3::ParamID id, vst3::ParamValue v) {
    calls.push_back({what, id, v});
    return vst3::kResultOk;
  }
};

}  // namespace zumbak::testing
