#pragma once
// The editor's view and what the host offers it on Linux: the frame that
// resizes it and the run loop that serves its file descriptors and timers.

#include "vst3/abi/base.h"

namespace zumbak::vst3 {

// The platform type a Linux host embeds views with: the parent is an X11
// window id.
inline constexpr char kPlatformTypeX11EmbedWindowID[] = "X11EmbedWindowID";

struct ViewRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

class IPlugFrame;

class IPlugView : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);

  virtual tresult isPlatformTypeSupported(FIDString type) = 0;
  virtual tresult attached(void* parent, FIDString type) = 0;
  virtual tresult removed() = 0;
  virtual tresult onWheel(float distance) = 0;
  virtual tresult onKeyDown(char16 key, int16_t key_code, int16_t modifiers) = 0;
  virtual tresult onKeyUp(char16 key, int16_t key_code, int16_t modifiers) = 0;
  virtual tresult getSize(ViewRect* size) = 0;
  virtual tresult onSize(ViewRect* new_size) = 0;
  virtual tresult onFocus(TBool state) = 0;
  virtual tresult setFrame(IPlugFrame* frame) = 0;
  virtual tresult canResize() = 0;
  virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
};

// Offered by a view (queryInterface) that takes the host's scale: device
// pixels per logical point. Called before or after attached(); a view that
// answers kResultTrue sizes itself in pixels of that scale and asks the
// frame to resize.
class IPlugViewContentScaleSupport : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);

  using ScaleFactor = float;
  virtual tresult setContentScaleFactor(ScaleFactor factor) = 0;
};

class IPlugFrame : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);

  virtual tresult resizeView(IPlugView* view, ViewRect* new_size) = 0;
};

using FileDescriptor = int;
using TimerInterval = uint64_t;  // milliseconds

// Called by the run loop while a registered descriptor is ready to read.
class IEventHandler : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);

  virtual void onFDIsSet(FileDescriptor fd) = 0;
};

class ITimerHandler : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);

  virtual void onTimer() = 0;
};

// Offered by the host's IPlugFrame (queryInterface) on Linux. One handler
// may watch several descriptors; unregisterEventHandler ends them all.
class IRunLoop : public FUnknown {
 public:
  static constexpr Uid iid = Uid::of(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);

  virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
  virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
  virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
  virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
};

static_assert(sizeof(ViewRect) == 16);

}  // namespace zumbak::vst3
