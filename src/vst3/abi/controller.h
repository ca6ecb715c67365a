/*
 * Declares the binary interface shared with the host, so the order of virtual methods, the
 * interface ids and the struct layout must stay exactly as they are. A host lists parameters by
 * index through getParameterInfo, then passes the ParamID found there to the calls that read, set,
 * convert or print a value. Edits that start in the plug-in travel the other way, through the
 * IComponentHandler the host gave to setComponentHandler.
 */
#pragma once
// The edit controller: the parameters as a host lists, shows and edits
// them, and the host's handler through which the plug-in reports edits.

#include "vst3/abi/parameter_changes.h"

namespace zumbak::vst3 {

// A forward declaration is enough because createView only returns a pointer; code that uses the
// view needs view.h.
class IPlugView;

using UnitID = int32_t;
inline constexpr UnitID kRootUnitId = 0;

struct ParameterInfo {
  enum ParameterFlags : int32_t {
    kNoFlags = 0,
    kCanAutomate = 1 << 0,
    kIsReadOnly = 1 << 1,
    kIsWrapAround = 1 << 2,
    kIsList = 1 << 3,
    kIsHidden = 1 << 4,
    kIsProgramChange = 1 << 15,
    kIsBypass = 1 << 16,
  };
  ParamID id;
  String128 title;
  String128 short_title;
  String128 units;
  int32_t step_count;  // 0: continuous
  ParamValue default_normalized_value;
  UnitID unit_id;
  int32_t flags;
};

// Flags of IComponentHandler::restartComponent.
enum RestartFlags : int32_t {
  // Each reason is one bit, so several fit in one call: values and titles together are 4 | 16 =
  // 20.
  kReloadComponent = 1 << 0,
  kIoChanged = 1 << 1,
  kParamValuesChanged = 1 << 2,
  kLatencyChanged = 1 << 3,
  kParamTitlesChanged = 1 << 4,
};

// Given to the controller by the host.
class IComponentHandler : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6);

  // The three calls bracket one gesture on one id: beginEdit, the performEdit calls while the
  // value moves, then endEdit.
  virtual tresult beginEdit(ParamID id) = 0;
  virtual tresult performEdit(ParamID id, ParamValue value_normalized) = 0;
  virtual tresult endEdit(ParamID id) = 0;
  virtual tresult restartComponent(int32_t flags) = 0;
};

// Offered by some hosts' component handlers beside IComponentHandler.
class IComponentHandler2 : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0xF040B4B3, 0xA36045EC, 0xABCDC045, 0xB4D5A2CC);

  // Something the parameters do not show changed: the project needs saving.
  virtual tresult setDirty(TBool state) = 0;
  virtual tresult requestOpenEditor(FIDString name) = 0;
  virtual tresult startGroupEdit() = 0;
  virtual tresult finishGroupEdit() = 0;
};

// The view type createView is asked for.
inline constexpr char kEditorViewType[] = "editor";

class IEditController : public IPluginBase {
 public:
  static constexpr Uid iid = Uid::of(0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E);

  virtual tresult setComponentState(IBStream* state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
  virtual int32_t getParameterCount() = 0;
  virtual tresult getParameterInfo(int32_t param_index, ParameterInfo& info) = 0;
  // As a function parameter String128 is only a pointer, so the compiler cannot check that the
  // caller's buffer holds 128 characters.
  virtual tresult getParamStringByValue(ParamID id, ParamValue value_normalized,
                                        String128 string) = 0;
  virtual tresult getParamValueByString(ParamID id, TChar* string,
                                        ParamValue& value_normalized) = 0;
  virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue value_normalized) = 0;
  virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plain_value) = 0;
  virtual ParamValue getParamNormalized(ParamID id) = 0;
  virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
  virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
  virtual IPlugView* createView(FIDString name) = 0;
};

// Each text takes 128 * 2 = 256 bytes, which puts step_count at 4 + 3 * 256 = 772 and the double
// at 776, a multiple of 8, so no padding arises. A change that shifts a checked field stops the
// build here.
static_assert(sizeof(ParameterInfo) == 792);
static_assert(offsetof(ParameterInfo, title) == 4);
static_assert(offsetof(ParameterInfo, units) == 516);
static_assert(offsetof(ParameterInfo, step_count) == 772);
static_assert(offsetof(ParameterInfo, default_normalized_value) == 776);
static_assert(offsetof(ParameterInfo, unit_id) == 784);
static_assert(offsetof(ParameterInfo, flags) == 788);

}  // namespace zumbak::vst3
