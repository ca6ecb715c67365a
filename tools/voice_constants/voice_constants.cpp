// Writes, from the recipes' tables, the constants the panel's preview
// recipes must share with the plug-in's: for each sound, at level 1 and every
// other knob at 0.5 (the preview's defaults), its frequencies, times (time
// constants, marks and lengths, in seconds), gains and band-pass Qs. The
// panel's tests check that a preview hit of each sound uses every one.
// With --kit, the kit table instead: the pattern rows, the knobs' defaults
// and each instrument's code, name, knobs, row, note and alternate sound,
// which the panel's own kit table must repeat.
//
//   zumbak-voice-constants [--kit]            the JSON document on standard output
//   zumbak-voice-constants [--kit] --check F  exit 1 unless file F holds exactly that

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "lib/kit.h"
#include "voices/attack_ramp.h"
#include "voices/bass_drum.h"
#include "voices/clap_maracas.h"
#include "voices/metallic.h"
#include "voices/rim_claves.h"
#include "voices/snare_drum.h"
#include "voices/toms.h"

namespace zumbak {
namespace {

constexpr float kKnob = 0.5f;

struct Sound {
  const char* code;
  std::vector<float> hz, seconds, gains, q;
};

std::vector<Sound> sounds() {
  std::vector<Sound> out;
  {
    const BassDrumTable& t = kBassDrumTable;
    const float decay = bass_drum_decay_s(kKnob);
    out.push_back({"BD",
                   {t.start_hz, t.target_hz, bass_drum_click_hz(kKnob)},
                   {t.glide_s, decay, t.click_tau_s, t.click_s, t.length_taus * decay},
                   {t.body_gain, t.click_gain},
                   {}});
  }
  {
    const SnareDrumTable& t = kSnareDrumTable;
    const float tone = t.tone_share * kKnob;
    out.push_back(
        {"SD",
         {t.low_hz, t.high_hz, t.high_pass_hz},
         {t.low_tau_s, t.high_tau_s, t.snares_tau_s, t.length_s},
         {(1.0f - tone) * t.body_gain, (tone + t.high_floor) * t.body_gain, t.snares_gain * kKnob},
         {}});
  }
  for (const DrumShape& shape : kDrumShapes) {
    const float hz = drum_hz(shape, kKnob);
    std::vector<float> pitches{hz};
    if (shape.start_ratio != 1.0f) pitches.push_back(shape.start_ratio * hz);
    out.push_back({voice_code(shape.kind),
                   pitches,
                   {kTomTable.glide_s, shape.decay_s, kTomTable.length_taus * shape.decay_s},
                   {kTomTable.gain},
                   {}});
  }
  {
    const RimShotTable& t = kRimShotTable;
    out.push_back(
        {"RS", {t.low_hz, t.high_hz, t.high_pass_hz}, {t.tau_s, t.length_s}, {t.gain}, {}});
    const ClavesTable& c = kClavesTable;
    out.push_back({"CL", {c.hz}, {c.tau_s, c.length_s}, {c.gain}, {}});
  }
  {
    const HandClapTable& t = kHandClapTable;
    out.push_back(
        {"CP",
         {t.band_hz},
         {t.strike_tau_s, t.strikes_s[0], t.strikes_s[1], t.strikes_s[2], t.tail_tau_s, t.length_s},
         {t.strike_gain, t.tail_gain},
         {t.band_q}});
    const MaracasTable& m = kMaracasTable;
    out.push_back({"MA", {m.high_pass_hz}, {m.tau_s, m.length_s}, {m.gain}, {}});
  }
  {
    const CowBellTable& t = kCowBellTable;
    out.push_back({"CB",
                   {t.hz[0], t.hz[1], t.band_hz},
                   {AttackRamp::kSeconds, t.attack_tau_s, t.segment_s, t.decay_tau_s, t.length_s},
                   {t.gain, t.hold_gain},
                   {t.band_q}});
  }
  const std::vector<float> metal(kMetalHz.begin(), kMetalHz.end());
  auto with = [](std::vector<float> v, std::initializer_list<float> more) {
    v.insert(v.end(), more);
    return v;
  };
  {
    const CymbalTable& t = kCymbalTable;
    const float decay = cymbal_decay_s(kKnob);
    out.push_back({"CY",
                   with(metal, {t.high_pass_hz, t.band_hz, t.high_band_hz}),
                   {AttackRamp::kSeconds, decay, t.high_band_share * decay, t.length_taus * decay},
                   {(1.0f - kKnob) * t.gain, t.gain * kKnob},
                   {t.band_q}});
  }
  const HiHatTable& h = kHiHatTable;
  for (const auto& [code, decay] :
       {std::pair{"OH", open_hat_decay_s(kKnob)}, std::pair{"CH", h.closed_decay_s}}) {
    out.push_back({code,
                   with(metal, {h.band_hz, h.high_pass_hz}),
                   {AttackRamp::kSeconds, decay, h.length_taus * decay},
                   {h.gain},
                   {h.band_q}});
  }
  return out;
}

void write_list(std::ostream& out, const char* name, const std::vector<float>& values, bool last) {
  out << "    \"" << name << "\": [";
  for (std::size_t i = 0; i < values.size(); ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%.9g", static_cast<double>(values[i]));
    out << (i ? ", " : "") << number;
  }
  out << "]" << (last ? "\n" : ",\n");
}

std::string document() {
  std::ostringstream out;
  out << "{\n";
  const std::vector<Sound> all = sounds();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Sound& s = all[i];
    out << "  \"" << s.code << "\": {\n";
    write_list(out, "hz", s.hz, false);
    write_list(out, "seconds", s.seconds, false);
    write_list(out, "gains", s.gains, false);
    write_list(out, "q", s.q, true);
    out << "  }" << (i + 1 < all.size() ? ",\n" : "\n");
  }
  out << "}\n";
  return out.str();
}

std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out.append(text);
  out.push_back('"');
  return out;
}

std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

std::string kit_document() {
  std::ostringstream out;
  out << "{\n  \"rows\": [";
  for (std::size_t r = 0; r < kRowCodes.size(); ++r) out << (r ? ", " : "") << quoted(kRowCodes[r]);
  out << "],\n  \"knobs\": {";
  for (std::size_t k = 0; k < kKnobInfo.size(); ++k) {
    out << (k ? ", " : "") << quoted(kKnobInfo[k].word) << ": "
        << number(kKnobInfo[k].default_value);
  }
  out << "},\n  \"instruments\": [\n";
  for (std::size_t i = 0; i < kKit.size(); ++i) {
    const Instrument& r = kKit[i];
    out << "    {\"code\": " << quoted(r.sound.code) << ", \"name\": " << quoted(r.sound.name)
        << ", \"knobs\": [";
    bool first = true;
    for (std::size_t k = 0; k < kKnobCount; ++k) {
      if (!r.knobs.has(static_cast<Knob>(k))) continue;
      out << (first ? "" : ", ") << quoted(kKnobInfo[k].word);
      first = false;
    }
    out << "], \"row\": " << i + 1 << ", \"note\": " << int{r.sound.note};
    if (r.alternate) {
      out << ", \"alternate\": {\"code\": " << quoted(r.alternate->code)
          << ", \"name\": " << quoted(r.alternate->name) << ", \"note\": " << int{r.alternate->note}
          << "}";
    }
    out << "}" << (i + 1 < kKit.size() ? ",\n" : "\n");
  }
  out << "  ]\n}\n";
  return out.str();
}

}  // namespace
}  // namespace zumbak

int main(int argc, char** argv) {
  const bool kit = argc > 1 && std::string_view(argv[1]) == "--kit";
  if (kit) {
    --argc;
    ++argv;
  }
  const std::string doc = kit ? zumbak::kit_document() : zumbak::document();
  if (argc == 3 && std::string_view(argv[1]) == "--check") {
    std::ifstream file(argv[2], std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    if (stored == doc) return 0;
    std::fprintf(stderr, "%s differs from the %s: write it again with zumbak-voice-constants%s\n",
                 argv[2], kit ? "kit table" : "voices' tables", kit ? " --kit" : "");
    return 1;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: zumbak-voice-constants [--kit] [--check FILE]\n");
    return 2;
  }
  std::fputs(doc.c_str(), stdout);
  return 0;
}
