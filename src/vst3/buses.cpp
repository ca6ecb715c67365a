// The bus layout: no audio input, one stereo audio output "Output" and one
// event input "Note Input" of 16 channels, both main and active by default.
// Another output arrangement is accepted only when it has two channels.

#include <algorithm>

#include "lib/base/identity.h"
#include "vst3/text16.h"
#include "vst3/vst3_plugin.h"

namespace zumbak::vst3 {

namespace {

constexpr int32_t kEventChannels = 16;

bool is_output(MediaType type, BusDirection dir, int32_t index) {
  return type == kAudio && dir == kOutput && index == 0;
}

bool is_note_input(MediaType type, BusDirection dir, int32_t index) {
  return type == kEvent && dir == kInput && index == 0;
}

}  // namespace

tresult Vst3Plugin::getControllerClassId(TUID class_id) {
  // The controller is this object: hosts ask it for IEditController instead.
  if (class_id != nullptr) std::fill_n(class_id, 16, char{0});
  return kNotImplemented;
}

tresult Vst3Plugin::setIoMode(IoMode mode) {
  if (mode != kSimple && mode != kAdvanced && mode != kOfflineProcessing) return kInvalidArgument;
  return active() ? kResultFalse : kResultOk;
}

int32_t Vst3Plugin::getBusCount(MediaType type, BusDirection dir) {
  return is_output(type, dir, 0) || is_note_input(type, dir, 0) ? 1 : 0;
}

tresult Vst3Plugin::getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) {
  if (is_output(type, dir, index)) {
    bus.channel_count = channel_count(output_arrangement_);
    copy_text(bus.name, identity::kOutputPortName);
  } else if (is_note_input(type, dir, index)) {
    bus.channel_count = kEventChannels;
    copy_text(bus.name, identity::kNoteInputName);
  } else {
    return kInvalidArgument;
  }
  bus.media_type = type;
  bus.direction = dir;
  bus.bus_type = kMain;
  bus.flags = BusInfo::kDefaultActive;
  return kResultOk;
}

tresult Vst3Plugin::getRoutingInfo(RoutingInfo&, RoutingInfo&) {
  return kResultFalse;  // no audio input to route from
}

// The output renders whatever its state: a host that switches it off does not
// read it. Notes on a switched-off event bus are ignored.
tresult Vst3Plugin::activateBus(MediaType type, BusDirection dir, int32_t index, TBool state) {
  if (is_note_input(type, dir, index)) {
    event_bus_active_.store(state != 0, std::memory_order_relaxed);
  } else if (!is_output(type, dir, index)) {
    return kInvalidArgument;
  }
  return kResultOk;
}

tresult Vst3Plugin::setBusArrangements(SpeakerArrangement* inputs, int32_t num_ins,
                                       SpeakerArrangement* outputs, int32_t num_outs) {
  if (active()) return kResultFalse;
  if (num_ins < 0 || num_outs < 0 || (num_ins > 0 && inputs == nullptr) ||
      (num_outs > 0 && outputs == nullptr)) {
    return kInvalidArgument;
  }
  if (num_ins != 0 || num_outs != 1) return kResultFalse;
  if (channel_count(outputs[0]) != identity::kOutputChannels) return kResultFalse;
  output_arrangement_ = outputs[0];
  return kResultTrue;
}

tresult Vst3Plugin::getBusArrangement(BusDirection dir, int32_t index,
                                      SpeakerArrangement& arrangement) {
  if (dir != kOutput || index != 0) return kInvalidArgument;
  arrangement = output_arrangement_;
  return kResultOk;
}

}  // namespace zumbak::vst3
