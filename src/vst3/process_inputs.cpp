/*
 * Reads a block's host data through pointers that may be null; null gives a default Transport,
 * unchanged parameters or an empty queue. Transport and parameter changes are handled in one call
 * each, while EventQueue keeps the host's list and fetches one event per call of next, so the list
 * must outlive the queue. A missing parameter queue or a failed event fetch ends the reading
 * early.
 */
#include "vst3/process_inputs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace zumbak::vst3 {

Transport transport_from_context(const ProcessContext* context) {
  Transport out;
  if (context == nullptr) return out;
  const uint32_t state = context->state;
  const auto has = [state](uint32_t flag) { return (state & flag) != 0; };

  out.playing = has(ProcessContext::kPlaying);
  if (has(ProcessContext::kTempoValid)) out.tempo_bpm = context->tempo;
  if (has(ProcessContext::kProjectTimeMusicValid)) {
    out.position_beats = context->project_time_music;
  }
  out.position_samples = context->project_time_samples;
  if (has(ProcessContext::kCycleActive) && has(ProcessContext::kCycleValid)) {
    out.loop_beats = BeatRange{context->cycle_start_music, context->cycle_end_music};
  }
  return out;
}

void apply_parameter_changes(IParameterChanges* changes, ParameterSet& params) {
  if (changes == nullptr) return;
  // Collected first and written afterwards: two queues for one parameter, ending in 0.2 and then
  // 0.7, give a single write of 0.7.
  std::array<std::optional<ParamValue>, kParamCount> last{};
  const int32_t count = changes->getParameterCount();
  for (int32_t k = 0; k < count; ++k) {
    IParamValueQueue* queue = changes->getParameterData(k);
    if (queue == nullptr) break;  // no queue where the count says: the count is wrong
    const auto index = params.find_host_number(queue->getParameterId());
    const int32_t points = queue->getPointCount();
    if (!index || points <= 0) continue;
    int32_t offset = 0;
    ParamValue value = 0.0;
    if (queue->getPoint(points - 1, offset, value) != kResultOk || !std::isfinite(value)) continue;
    last[*index] = value;
  }
  for (std::size_t i = 0; i < kParamCount; ++i) {
    if (last[i]) params.set_normalised(i, *last[i]);  // held within 0..1 there
  }
}

// 256 frames give a last offset of 255; 0 frames give 0, because std::clamp needs an upper bound
// not below its lower one.
EventQueue::EventQueue(IEventList* events, int32_t frames)
    : events_(events), last_offset_(std::max(frames - 1, 0)) {
  if (events_ != nullptr) count_ = std::max(events_->getEventCount(), 0);
}

bool EventQueue::next(NoteEvent& out) {
  if (index_ >= count_) return false;
  Event e{};
  if (events_->getEvent(index_++, e) != kResultOk) {
    index_ = count_;  // no event where the count says: the count is wrong
    return false;
  }
  out = NoteEvent{};
  // Still true, with the default event in out: false is kept for the end of the list.
  if (e.bus_index != 0 || e.type != Event::kNoteOnEvent) return true;

  const NoteOnEvent& on = e.note_on;
  // The negated comparison also turns away a NaN velocity, for which > is false.
  if (on.pitch < 0 || on.pitch > 127 || !(on.velocity > 0.0f)) return true;
  out.kind = NoteEvent::Kind::NoteOn;
  out.offset = static_cast<uint32_t>(std::clamp(e.sample_offset, 0, last_offset_));
  out.note = static_cast<uint8_t>(on.pitch);
  out.velocity = std::min(on.velocity, 1.0f);
  return true;
}

}  // namespace zumbak::vst3
