/*
 * Builds benchmark scenes and plays them through one plug-in instance. The rig writes a scene's
 * pattern, tempo and run state into the parameters before initialise and reset, and render then
 * repeats process_block. The position and step counters persist between calls, so successive
 * renders continue one timeline.
 */
#include "bench_rig.h"

#include <cmath>

#include "lib/engine/voice_routing.h"
#include "lib/params/demo_pattern.h"
#include "lib/plugin/span_note_queue.h"
#include "lib/plugin/transport.h"

namespace zumbak::bench {

Scene demo_scene() {
  Scene s;
  const auto masks = demo_pattern_masks();
  std::copy(masks.begin(), masks.end(), s.pattern.begin());
  s.run = true;
  return s;
}

Scene worst_scene() {
  Scene s;
  s.pattern.fill(0);
  for (std::size_t row = 0; row < 12; ++row) s.pattern[row] = 0xFFFF;  // accent and all eleven rows
  s.run = true;
  s.tempo = 1.0;  // 300 BPM
  for (const auto& nv : routing::kNoteTable) {
    const bool alternate =
        nv.voice == 5 || nv.voice == 6 || nv.voice == 7 || nv.voice == 9 || nv.voice == 11;
    if (alternate) s.step_notes.push_back(nv.note);
  }
  return s;
}

// The pattern stays empty and the clock off, so only notes mapped to this voice sound.
Scene voice_scene(uint8_t voice) {
  Scene s;
  s.tempo = 1.0;
  for (const auto& nv : routing::kNoteTable) {
    if (nv.voice == voice) s.step_notes.push_back(nv.note);
  }
  return s;
}

Rig::Rig(const Scene& scene)
    : scene_(scene),
      plugin_(std::make_unique<Plugin>()),
      left_(scene.block),
      right_(scene.block),
      step_samples_(scene.sample_rate * 15.0 / static_cast<double>(tempo_bpm(scene.tempo))) {
  ParameterSet& params = *plugin_->params();
  params.pattern().store(scene.pattern);
  params.set_plain(param_index("tempo"), scene.tempo);
  params.set_plain(param_index("run"), scene.run ? 1.0 : 0.0);
  plugin_->initialise(scene.sample_rate);
  plugin_->reset();
  // Reserves ahead so that rendering need not reallocate: 512 frames at 2400 samples per step
  // gives 0 + 2 steps of notes.
  events_.reserve(scene.step_notes.size() *
                  (scene.block / static_cast<std::size_t>(step_samples_) + 2));
}

void Rig::process_block() {
  const uint32_t n = scene_.block;
  events_.clear();
  while (!scene_.step_notes.empty()) {
    // Multiplying from step zero, not adding rounded lengths, keeps fractional steps from
    // drifting.
    const auto at =
        static_cast<uint64_t>(std::llround(static_cast<double>(next_step_) * step_samples_));
    // A step at or past the block's end stays pending for a later block.
    if (at >= position_ + n) break;
    for (uint8_t note : scene_.step_notes) {
      events_.push_back(
          {NoteEvent::Kind::NoteOn, static_cast<uint32_t>(at - position_), note, 1.0f});
    }
    ++next_step_;
  }
  SpanNoteQueue queue(events_);
  float* channels[] = {left_.data(), right_.data()};
  plugin_->process(channels, 2, n, Transport{}, queue);
  position_ += n;
}

// Overshoots to a whole block: 0.25 s at 48 kHz asks for 12000 frames and yields 24 * 512 = 12288.
uint64_t Rig::render(double seconds) {
  const uint64_t start = position_;
  const auto frames = static_cast<uint64_t>(seconds * scene_.sample_rate);
  while (position_ - start < frames) process_block();
  return position_ - start;
}

}  // namespace zumbak::bench
