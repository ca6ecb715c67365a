/*
 * Turns a pattern into the bytes of a MIDI file, built wholly in memory. The parameters and the
 * pattern are snapshotted, pattern_hits turns them into hits, and each hit becomes an on and an
 * off event at absolute ticks. The events are sorted before they are written, because the track
 * stores only the distance from one event to the next. The track is built ahead of the header
 * chunks, since its length has to stand before its data.
 */
#include "render/midi_file.h"

#include <algorithm>
#include <cmath>

#include "lib/plugin/block_entry.h"

namespace zumbak::render {

namespace {

constexpr uint8_t kDrumChannel = 9;  // channel 10, counted from 0

struct Event {
  uint32_t tick;
  bool on;
  std::size_t order;  // a hit's place in the sequencer's order
  uint8_t note;
  uint8_t velocity;
};

void put_be(std::vector<std::uint8_t>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Seven bits to a byte, highest group first, with the top bit set on all but the last byte: 200
// becomes 0x81 0x48. Zero still yields one byte, and five groups hold any 32-bit value.
void put_varlen(std::vector<std::uint8_t>& out, uint32_t value) {
  std::uint8_t groups[5];
  int n = 0;
  do {
    groups[n++] = static_cast<std::uint8_t>(value & 0x7f);
    value >>= 7;
  } while (value != 0);
  while (n > 1) out.push_back(static_cast<std::uint8_t>(groups[--n] | 0x80));
  out.push_back(groups[0]);
}

void put_meta(std::vector<std::uint8_t>& track, std::uint8_t type,
              std::span<const std::uint8_t> data) {
  put_varlen(track, 0);
  track.push_back(0xff);
  track.push_back(type);
  put_varlen(track, static_cast<uint32_t>(data.size()));
  track.insert(track.end(), data.begin(), data.end());
}

}  // namespace

uint32_t midi_tempo(double bpm) {
  // 120 bpm gives 500000; tempos below about 3.58 bpm stop at the upper limit.
  const double us = std::round(60000000.0 / bpm);
  return static_cast<uint32_t>(std::clamp(us, 1.0, 16777215.0));  // 24 bits
}

std::vector<std::uint8_t> midi_file(std::span<const PatternHit> hits, uint32_t end_tick, double bpm,
                                    std::string_view track_name) {
  // Each note ends a step later; at one tick, note-offs come before note-ons
  // (a note played on two steps in a row), and the note-ons keep the
  // sequencer's order, which decides, for one, which hi-hat chokes which.
  std::vector<Event> events;
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const PatternHit& h = hits[i];
    events.push_back({h.tick, true, i, h.note, h.velocity});
    events.push_back({h.tick + kTicksPerStep, false, i, h.note, 0});
  }
  std::ranges::stable_sort(events, [](const Event& a, const Event& b) {
    if (a.tick != b.tick) return a.tick < b.tick;
    if (a.on != b.on) return !a.on;
    return a.order < b.order;
  });

  std::vector<std::uint8_t> track;
  put_meta(track, 0x03,
           {reinterpret_cast<const std::uint8_t*>(track_name.data()), track_name.size()});
  // The second byte is the power of two of the lower figure: 2 stands for quarters.
  const std::uint8_t signature[] = {4, 2, 24, 8};  // 4/4, a click per quarter
  put_meta(track, 0x58, signature);
  const uint32_t tempo = midi_tempo(bpm);
  const std::uint8_t tempo_bytes[] = {static_cast<std::uint8_t>(tempo >> 16),
                                      static_cast<std::uint8_t>(tempo >> 8),
                                      static_cast<std::uint8_t>(tempo)};
  put_meta(track, 0x51, tempo_bytes);

  uint32_t now = 0;
  for (const Event& e : events) {
    // The sort keeps ticks from going backwards, so this unsigned difference cannot wrap.
    put_varlen(track, e.tick - now);
    now = e.tick;
    track.push_back(static_cast<std::uint8_t>((e.on ? 0x90 : 0x80) | kDrumChannel));
    track.push_back(e.note);
    track.push_back(e.on ? e.velocity : 0);
  }
  // An event past end_tick would make the difference wrap, so the track then ends right at that
  // event.
  put_varlen(track, end_tick > now ? end_tick - now : 0);
  track.insert(track.end(), {0xff, 0x2f, 0x00});

  std::vector<std::uint8_t> file = {'M', 'T', 'h', 'd'};
  put_be(file, 6, 4);
  put_be(file, 0, 2);  // format 0
  put_be(file, 1, 2);  // one track
  put_be(file, kTicksPerQuarter, 2);
  file.insert(file.end(), {'M', 'T', 'r', 'k'});
  put_be(file, static_cast<uint32_t>(track.size()), 4);
  file.insert(file.end(), track.begin(), track.end());
  return file;
}

std::vector<std::uint8_t> pattern_midi(const ParameterSet& params, uint32_t bars,
                                       std::string_view track_name) {
  // One snapshot gives both the hits and the tempo, so the two agree.
  const ParamSnapshot snapshot = take_param_snapshot(params);
  const PatternSnapshot pattern = params.pattern().snapshot();
  const std::vector<PatternHit> hits = pattern_hits(snapshot, pattern, bars);
  return midi_file(hits, bars * 16 * kTicksPerStep, snapshot.tempo_bpm, track_name);
}

}  // namespace zumbak::render
