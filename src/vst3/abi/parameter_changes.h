#pragma once
// Parameter changes a host hands over with a block: one queue of points per
// parameter that moved.

#include "vst3/abi/base.h"

namespace zumbak::vst3 {

using ParamID = uint32_t;
using ParamValue = double;

class IParamValueQueue : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA);

  virtual ParamID getParameterId() = 0;
  virtual int32_t getPointCount() = 0;
  virtual tresult getPoint(int32_t index, int32_t& sample_offset, ParamValue& value) = 0;
  virtual tresult addPoint(int32_t sample_offset, ParamValue value, int32_t& index) = 0;
};

class IParameterChanges : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D);

  virtual int32_t getParameterCount() = 0;
  virtual IParamValueQueue* getParameterData(int32_t index) = 0;
  virtual IParamValueQueue* addParameterData(const ParamID& id, int32_t& index) = 0;
};

}  // namespace zumbak::vst3
