#pragma once
// A plug-in driven as a host would drive it, for the benchmarks: stopped
// host transport, the internal clock (or no clock) and optional MIDI notes
// that fall on the sequencer's step times, block after block.

#include <cstdint>
#include <memory>
#include <vector>

#include "lib/plugin/note_queue.h"
#include "lib/plugin/plugin.h"

namespace zumbak::bench {

struct Scene {
  PatternMemory::Masks pattern{};   // what the sequencer plays
  bool run = false;                 // the internal clock
  double tempo = kTempoDefault;     // tempo knob position, 0..1
  std::vector<uint8_t> step_notes;  // notes played at every step time
  double sample_rate = 48000.0;
  uint32_t block = 512;
};

// The demo pattern at the default settings.
Scene demo_scene();
// Every row on every step, every alternate by note on every step, 300 BPM:
// all sixteen voices ring at once.
Scene worst_scene();
// One voice retriggered by its note on every step at 300 BPM, nothing else.
Scene voice_scene(uint8_t voice);

class Rig {
 public:
  explicit Rig(const Scene& scene);

  // Renders whole blocks covering at least `seconds` of audio; returns the
  // number of frames rendered.
  uint64_t render(double seconds);

  double sample_rate() const { return scene_.sample_rate; }

 private:
  void process_block();

  Scene scene_;
  std::unique_ptr<Plugin> plugin_;
  std::vector<float> left_, right_;
  std::vector<NoteEvent> events_;
  double step_samples_;    // samples per sixteenth note
  uint64_t position_ = 0;  // frames rendered so far
  uint64_t next_step_ = 0;
};

}  // namespace zumbak::bench
