/*
 * Describes a component's buses and its on/off state to the host through plain 32-bit integers and
 * fixed-size structs. A bus is addressed by media type, direction and index together, so audio
 * output 0 and event input 0 are different buses. getBusCount bounds the indexes that getBusInfo
 * and activateBus take for the same type and direction.
 */
#pragma once
// The component: what a host asks about buses and routing, switches on and
// off and saves.

#include "vst3/abi/base.h"

namespace zumbak::vst3 {

using MediaType = int32_t;
using BusDirection = int32_t;
using BusType = int32_t;
using IoMode = int32_t;

enum MediaTypes : MediaType { kAudio = 0, kEvent = 1 };
enum BusDirections : BusDirection { kInput = 0, kOutput = 1 };
enum BusTypes : BusType { kMain = 0, kAux = 1 };
enum IoModes : IoMode { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

struct BusInfo {
  enum BusFlags : uint32_t { kDefaultActive = 1 << 0, kIsControlVoltage = 1 << 1 };
  MediaType media_type;
  BusDirection direction;
  int32_t channel_count;
  String128 name;
  BusType bus_type;
  uint32_t flags;
};

struct RoutingInfo {
  MediaType media_type;
  int32_t bus_index;
  int32_t channel;
};

class IComponent : public IPluginBase {
 public:
  static constexpr Uid iid = Uid::of(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);

  virtual tresult getControllerClassId(TUID class_id) = 0;
  virtual tresult setIoMode(IoMode mode) = 0;
  virtual int32_t getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) = 0;
  virtual tresult getRoutingInfo(RoutingInfo& in_info, RoutingInfo& out_info) = 0;
  virtual tresult activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) = 0;
  virtual tresult setActive(TBool state) = 0;
  virtual tresult setState(IBStream* state) = 0;
  virtual tresult getState(IBStream* state) = 0;
};

// Three 4-byte fields put name at 12, its 128 UTF-16 units take 256 bytes up to 268, and the two
// last fields end at 276.
static_assert(sizeof(BusInfo) == 276);
static_assert(offsetof(BusInfo, name) == 12);
static_assert(offsetof(BusInfo, bus_type) == 268);
static_assert(offsetof(BusInfo, flags) == 272);
static_assert(sizeof(RoutingInfo) == 12);

}  // namespace zumbak::vst3
