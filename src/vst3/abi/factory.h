/*
 * Defines the fixed-size records and calls through which a host lists the module's classes and
 * creates instances. countClasses bounds the index of the class info calls, and the cid found in a
 * record is then given to createInstance with the interface wanted. Each newer factory interface
 * derives from the one before, so the older slots keep their places and one object can serve hosts
 * that know just an older version.
 */
#pragma once
// The module's factory: what a host reads when it scans the module, in the
// three versions of the interface (8-bit class info, extended class info,
// UTF-16 class info).

#include "vst3/abi/base.h"

namespace zumbak::vst3 {

struct PFactoryInfo {
  enum FactoryFlags : int32_t {
    kNoFlags = 0,
    kClassesDiscardable = 1 << 0,
    kLicenseCheck = 1 << 1,
    kComponentNonDiscardable = 1 << 3,
    kUnicode = 1 << 4,
  };
  char8 vendor[64];
  char8 url[256];
  char8 email[128];
  int32_t flags;
};

// The largest signed 32-bit value, used as the cardinality of a class with no limit on its
// instances.
inline constexpr int32_t kManyInstances = 0x7FFFFFFF;

struct PClassInfo {
  TUID cid;
  int32_t cardinality;
  char8 category[32];
  char8 name[64];
};

struct PClassInfo2 {
  TUID cid;
  int32_t cardinality;
  char8 category[32];
  char8 name[64];
  uint32_t class_flags;
  char8 sub_categories[128];
  char8 vendor[64];
  char8 version[64];
  char8 sdk_version[64];
};

// Only name, vendor, version and sdk_version widen to 16 bits; cid, category and sub_categories
// keep their 8-bit forms. Offsets after name therefore differ from PClassInfo2: class_flags moves
// from 116 to 180.
struct PClassInfoW {
  TUID cid;
  int32_t cardinality;
  char8 category[32];
  char16 name[64];
  uint32_t class_flags;
  char8 sub_categories[128];
  char16 vendor[64];
  char16 version[64];
  char16 sdk_version[64];
};

class IPluginFactory : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);

  virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32_t countClasses() = 0;
  virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
  // Both ids point at 16 raw bytes, not at terminated text. An id can contain zero bytes, as that
  // of FUnknown does, so string functions would stop early; Uid::matches compares all 16.
  virtual tresult createInstance(FIDString cid, FIDString interface_id, void** obj) = 0;
};

class IPluginFactory2 : public IPluginFactory {
 public:
  static constexpr Uid iid = Uid::of(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);

  virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;
};

class IPluginFactory3 : public IPluginFactory2 {
 public:
  static constexpr Uid iid = Uid::of(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);

  virtual tresult getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
  virtual tresult setHostContext(FUnknown* context) = 0;
};

static_assert(sizeof(PFactoryInfo) == 452);
static_assert(offsetof(PFactoryInfo, flags) == 448);
static_assert(sizeof(PClassInfo) == 116);
static_assert(offsetof(PClassInfo, name) == 52);
static_assert(sizeof(PClassInfo2) == 440);
static_assert(offsetof(PClassInfo2, class_flags) == 116);
static_assert(offsetof(PClassInfo2, sdk_version) == 376);
static_assert(sizeof(PClassInfoW) == 696);
static_assert(offsetof(PClassInfoW, class_flags) == 180);
static_assert(offsetof(PClassInfoW, sub_categories) == 184);
static_assert(offsetof(PClassInfoW, vendor) == 312);
static_assert(offsetof(PClassInfoW, sdk_version) == 568);

}  // namespace zumbak::vst3
