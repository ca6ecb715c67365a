// Writes, from the recipes' tables, the constants the panel's preview
// recipes must share with the plug-in's, twice: under "tables", each family's
// table field by field, by the names the tables give them (the panel's
// VOICE_CONSTANTS must repeat each one); under "hits", for each sound at
// level 1 and every other knob at 0.5 (the preview's defaults), its
// frequencies, times (time constants, marks and lengths, in seconds), gains
// and band-pass Qs (a preview hit of each sound must use every one).
// With --kit, the kit table instead: the pattern rows, the knobs' defaults
// and each instrument's code, name, knobs, row, note and alternate sound,
// which the panel's own kit table must repeat.
//
//   zumbak-voice-constants [--kit]            the JSON document on standard output
//   zumbak-voice-constants [--kit] --check F  exit 1 unless file F holds exactly that

#include <array>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "lib/params/kit.h"
#include "voices/dsp/attack_ramp.h"
#include "voices/families/families.h"

namespace zumbak {
namespace {

// Sets the knob for every formula in sounds(). Where a knob mixes two parts, one part is scaled by
// it and the other by its complement, so at 0.5 both stay above zero and appear in the hit.
constexpr float kKnob = 0.5f;

// The numbers inside each list have no labels, so only their position tells them apart. A sound
// without a band-pass leaves q empty, which is written as []. The code is a borrowed pointer and
// its text must outlive the Sound.
struct Sound {
  const char* code;
  std::vector<float> hz, seconds, gains, q;
};

// A family, as the argument that picks its overloads below. Each family has
// a hit and a table of its own: the document walks the list of voice kinds
// (families.h), so a kind whose family lacks either does not compile.
template <class F>
using Of = std::type_identity<F>;

std::vector<float> with(std::vector<float> v, std::initializer_list<float> more) {
  v.insert(v.end(), more);
  return v;
}

const std::vector<float> kMetal(kMetalHz.begin(), kMetalHz.end());

Sound hit(Of<BassDrum>, VoiceKind kind) {
  const BassDrumTable& t = kBassDrumTable;
  const float decay = bass_drum_decay_s(kKnob);
  return {voice_code(kind),
          {t.start_hz, t.target_hz, bass_drum_click_hz(kKnob)},
          {t.glide_s, decay, t.click_tau_s, t.click_s, t.length_taus * decay},
          {t.body_gain, t.click_gain},
          {}};
}

Sound hit(Of<SnareDrum>, VoiceKind kind) {
  const SnareDrumTable& t = kSnareDrumTable;
  const float tone = t.tone_share * kKnob;
  return {voice_code(kind),
          {t.low_hz, t.high_hz, t.high_pass_hz},
          {t.low_tau_s, t.high_tau_s, t.snares_tau_s, t.length_s},
          {(1.0f - tone) * t.body_gain, (tone + t.high_floor) * t.body_gain, t.snares_gain * kKnob},
          {}};
}

Sound hit(Of<TomOrConga>, VoiceKind kind) {
  const DrumShape& shape = drum_shape(kind);
  const float hz = drum_hz(shape, kKnob);
  std::vector<float> pitches{hz};
  if (shape.start_ratio != 1.0f) pitches.push_back(shape.start_ratio * hz);
  return {voice_code(kind),
          pitches,
          {kTomTable.glide_s, shape.decay_s, kTomTable.length_taus * shape.decay_s},
          {kTomTable.gain},
          {}};
}

Sound hit(Of<RimShot>, VoiceKind kind) {
  const RimShotTable& t = kRimShotTable;
  return {
      voice_code(kind), {t.low_hz, t.high_hz, t.high_pass_hz}, {t.tau_s, t.length_s}, {t.gain}, {}};
}

Sound hit(Of<Claves>, VoiceKind kind) {
  const ClavesTable& t = kClavesTable;
  return {voice_code(kind), {t.hz}, {t.tau_s, t.length_s}, {t.gain}, {}};
}

Sound hit(Of<HandClap>, VoiceKind kind) {
  const HandClapTable& t = kHandClapTable;
  return {
      voice_code(kind),
      {t.band_hz},
      {t.strike_tau_s, t.strikes_s[0], t.strikes_s[1], t.strikes_s[2], t.tail_tau_s, t.length_s},
      {t.strike_gain, t.tail_gain},
      {t.band_q}};
}

Sound hit(Of<Maracas>, VoiceKind kind) {
  const MaracasTable& t = kMaracasTable;
  return {voice_code(kind), {t.high_pass_hz}, {t.tau_s, t.length_s}, {t.gain}, {}};
}

Sound hit(Of<CowBell>, VoiceKind kind) {
  const CowBellTable& t = kCowBellTable;
  return {voice_code(kind),
          {t.hz[0], t.hz[1], t.band_hz},
          {AttackRamp::kSeconds, t.attack_tau_s, t.segment_s, t.decay_tau_s, t.length_s},
          {t.gain, t.hold_gain},
          {t.band_q}};
}

Sound hit(Of<Cymbal>, VoiceKind kind) {
  const CymbalTable& t = kCymbalTable;
  const float decay = cymbal_decay_s(kKnob);
  return {voice_code(kind),
          with(kMetal, {t.high_pass_hz, t.band_hz, t.high_band_hz}),
          {AttackRamp::kSeconds, decay, t.high_band_share * decay, t.length_taus * decay},
          {(1.0f - kKnob) * t.gain, t.gain * kKnob},
          {t.band_q}};
}

Sound hit(Of<HiHat>, VoiceKind kind) {
  const HiHatTable& t = kHiHatTable;
  const float decay = kind == VoiceKind::OH ? open_hat_decay_s(kKnob) : t.closed_decay_s;
  return {voice_code(kind),
          with(kMetal, {t.band_hz, t.high_pass_hz}),
          {AttackRamp::kSeconds, decay, t.length_taus * decay},
          {t.gain},
          {t.band_q}};
}

// Every voice kind's hit, by slot.
std::vector<Sound> sounds() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    constexpr auto kind = [](std::size_t slot) { return static_cast<VoiceKind>(slot); };
    return std::vector<Sound>{hit(Of<FamilyOf<kind(I)>>{}, kind(I))...};
  }
  (std::make_index_sequence<kVoiceCount>{});
}

// A JSON value of the "tables" section: a number, a list of numbers or an
// object of named values.
struct Node {
  std::string name;
  // Holds one number for a plain value, all the elements for a list, and nothing for an object.
  std::vector<float> numbers;
  // Keeps an array of one element apart from a plain number: the first is written as [x], the
  // second as x.
  bool list = false;
  // Being empty is what marks a node as a number or a list, so an object needs at least one field.
  std::vector<Node> fields;
};

// This overload and the array one below let FIELD take either kind of field; the field's type
// picks between them.
Node value(const char* name, float x) {
  return {name, {x}, false, {}};
}
template <std::size_t N>
Node value(const char* name, const std::array<float, N>& xs) {
  return {name, {xs.begin(), xs.end()}, true, {}};
}
Node object(const char* name, std::vector<Node> fields) {
  return {name, {}, false, std::move(fields)};
}

// A table's field under its own name.
#define FIELD(table, field) value(#field, (table).field)

// Every field the preview reads, by family. The bass drum's start_phase is
// left out: the preview's body is a cosine, which starts at its peak as the
// plug-in's does.
std::vector<Node> table(Of<BassDrum>) {
  const BassDrumTable& bd = kBassDrumTable;
  return {object("bass_drum", {FIELD(bd, start_hz), FIELD(bd, target_hz), FIELD(bd, glide_s),
                               FIELD(bd, body_gain), FIELD(bd, decay_s), FIELD(bd, click_gain),
                               FIELD(bd, click_tau_s), FIELD(bd, click_s), FIELD(bd, click_hz),
                               FIELD(bd, length_taus)})};
}

std::vector<Node> table(Of<SnareDrum>) {
  const SnareDrumTable& sd = kSnareDrumTable;
  return {object(
      "snare_drum",
      {FIELD(sd, low_hz), FIELD(sd, high_hz), FIELD(sd, body_gain), FIELD(sd, tone_share),
       FIELD(sd, high_floor), FIELD(sd, low_tau_s), FIELD(sd, high_tau_s), FIELD(sd, snares_gain),
       FIELD(sd, snares_tau_s), FIELD(sd, high_pass_hz), FIELD(sd, length_s)})};
}

std::vector<Node> table(Of<TomOrConga>) {
  const TomTable& tom = kTomTable;
  std::vector<Node> shapes;
  for (const DrumShape& shape : kDrumShapes) {
    shapes.push_back(object(voice_code(shape.kind), {FIELD(shape, base_hz), FIELD(shape, decay_s),
                                                     FIELD(shape, start_ratio)}));
  }
  return {object("drum_shapes", std::move(shapes)),
          object("toms", {FIELD(tom, glide_s), FIELD(tom, gain), FIELD(tom, tuning_octaves),
                          FIELD(tom, length_taus)})};
}

std::vector<Node> table(Of<RimShot>) {
  const RimShotTable& rs = kRimShotTable;
  return {object("rim_shot", {FIELD(rs, low_hz), FIELD(rs, high_hz), FIELD(rs, gain),
                              FIELD(rs, tau_s), FIELD(rs, high_pass_hz), FIELD(rs, length_s)})};
}

std::vector<Node> table(Of<Claves>) {
  const ClavesTable& cl = kClavesTable;
  return {
      object("claves", {FIELD(cl, hz), FIELD(cl, gain), FIELD(cl, tau_s), FIELD(cl, length_s)})};
}

std::vector<Node> table(Of<HandClap>) {
  const HandClapTable& cp = kHandClapTable;
  return {object("hand_clap", {FIELD(cp, strike_gain), FIELD(cp, strike_tau_s),
                               FIELD(cp, strikes_s), FIELD(cp, tail_gain), FIELD(cp, tail_tau_s),
                               FIELD(cp, band_hz), FIELD(cp, band_q), FIELD(cp, length_s)})};
}

std::vector<Node> table(Of<Maracas>) {
  const MaracasTable& ma = kMaracasTable;
  return {object("maracas", {FIELD(ma, gain), FIELD(ma, tau_s), FIELD(ma, high_pass_hz),
                             FIELD(ma, length_s)})};
}

std::vector<Node> table(Of<CowBell>) {
  const CowBellTable& cb = kCowBellTable;
  return {object("cow_bell", {FIELD(cb, hz), FIELD(cb, gain), FIELD(cb, hold_gain),
                              FIELD(cb, attack_tau_s), FIELD(cb, segment_s), FIELD(cb, decay_tau_s),
                              FIELD(cb, band_hz), FIELD(cb, band_q), FIELD(cb, length_s)})};
}

// The metal bank's tones, which the hi-hats share, come with the cymbal's
// table, the first of the metal bank's families in slot order.
std::vector<Node> table(Of<Cymbal>) {
  const CymbalTable& cy = kCymbalTable;
  return {value("metal_hz", kMetalHz),
          object("cymbal", {FIELD(cy, decay_s), FIELD(cy, decay_base), FIELD(cy, gain),
                            FIELD(cy, high_band_share), FIELD(cy, high_pass_hz), FIELD(cy, band_hz),
                            FIELD(cy, band_q), FIELD(cy, high_band_hz), FIELD(cy, length_taus)})};
}

std::vector<Node> table(Of<HiHat>) {
  const HiHatTable& hh = kHiHatTable;
  return {object("hi_hat", {FIELD(hh, open_decay_s), FIELD(hh, closed_decay_s), FIELD(hh, gain),
                            FIELD(hh, band_hz), FIELD(hh, band_q), FIELD(hh, high_pass_hz),
                            FIELD(hh, length_taus), FIELD(hh, choke_s)})};
}

// Whether slot I is the first, in slot order, that its family plays.
template <std::size_t I, std::size_t... J>
constexpr bool first_of_family(std::index_sequence<J...>) {
  return !(
      std::is_same_v<FamilyOf<static_cast<VoiceKind>(J)>, FamilyOf<static_cast<VoiceKind>(I)>> ||
      ...);
}

// Every family's table once, in the order of the slots that first play
// them, then the attack ramp that several share.
std::vector<Node> tables() {
  std::vector<Node> out;
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    auto add = [&](std::vector<Node> nodes) {
      for (Node& n : nodes) out.push_back(std::move(n));
    };
    ((first_of_family<I>(std::make_index_sequence<I>{})
          ? add(table(Of<FamilyOf<static_cast<VoiceKind>(I)>>{}))
          : void()),
     ...);
  }
  (std::make_index_sequence<kVoiceCount>{});
  out.push_back(object("attack_ramp", {value("seconds", AttackRamp::kSeconds)}));
  return out;
}

#undef FIELD

// Escapes nothing, so the text must hold no quotation marks, backslashes or control characters.
std::string quoted(std::string_view text) {
  std::string out(1, '"');
  out.append(text);
  out.push_back('"');
  return out;
}

// Nine significant digits are enough to read any finite float back exactly, so two different
// values never print alike; 0.1f comes out as 0.100000001. The value must be finite, since JSON
// has no form for infinity or NaN. The longest result is far shorter than the buffer.
std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

std::string numbers(const std::vector<float>& values) {
  std::string out = "[";
  // The separator goes before each number but the first, so an empty vector gives [] and {1, 0.5}
  // gives [1, 0.5].
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + number(values[i]);
  return out + "]";
}

// A number or a list of numbers.
std::string leaf(const Node& node) {
  // The call to front() relies on value() having stored exactly one number.
  return node.list ? numbers(node.numbers) : number(node.numbers.front());
}

// A node as "name": value; an object of numbers and lists on one line, an
// object of objects one field a line.
void write_node(std::ostream& out, const Node& node, const std::string& indent) {
  // Writes neither a comma nor a newline after the node. The caller adds them, as only it knows
  // whether another node follows.
  out << indent << quoted(node.name) << ": ";
  if (node.fields.empty()) {
    out << leaf(node);
    return;
  }
  // One field that is itself an object is enough to choose the form with a line per field.
  bool flat = true;
  for (const Node& field : node.fields) flat = flat && field.fields.empty();
  if (flat) {
    out << "{";
    for (std::size_t i = 0; i < node.fields.size(); ++i) {
      out << (i ? ", " : "") << quoted(node.fields[i].name) << ": " << leaf(node.fields[i]);
    }
    out << "}";
    return;
  }
  out << "{\n";
  for (std::size_t i = 0; i < node.fields.size(); ++i) {
    // The deeper indent is passed down: "drum_shapes" starts at four spaces, its shapes at six.
    write_node(out, node.fields[i], indent + "  ");
    out << (i + 1 < node.fields.size() ? ",\n" : "\n");
  }
  out << indent << "}";
}

// The spacing and line breaks are part of the result, because --check compares the whole text and
// not the parsed JSON.
std::string document() {
  std::ostringstream out;
  out << "{\n  \"tables\": {\n";
  const std::vector<Node> all_tables = tables();
  for (std::size_t i = 0; i < all_tables.size(); ++i) {
    write_node(out, all_tables[i], "    ");
    // JSON allows no comma after the last entry, hence the test for a following one.
    out << (i + 1 < all_tables.size() ? ",\n" : "\n");
  }
  out << "  },\n  \"hits\": {\n";
  const std::vector<Sound> all = sounds();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Sound& s = all[i];
    out << "    " << quoted(s.code) << ": {\n";
    out << "      \"hz\": " << numbers(s.hz) << ",\n";
    out << "      \"seconds\": " << numbers(s.seconds) << ",\n";
    out << "      \"gains\": " << numbers(s.gains) << ",\n";
    out << "      \"q\": " << numbers(s.q) << "\n";
    out << "    }" << (i + 1 < all.size() ? ",\n" : "\n");
  }
  out << "  }\n}\n";
  return out.str();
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
  // The row number is the position in kKit counted from 1, so reordering the kit renumbers the
  // rows.
  for (std::size_t i = 0; i < kKit.size(); ++i) {
    const Instrument& r = kKit[i];
    out << "    {\"code\": " << quoted(r.sound.code) << ", \"name\": " << quoted(r.sound.name)
        << ", \"knobs\": [";
    // The index cannot decide on the comma, because knobs the instrument lacks are skipped: with
    // knobs 1 and 3 only, the comma belongs before 3.
    bool first = true;
    for (std::size_t k = 0; k < kKnobCount; ++k) {
      // The index serves both as a Knob value and as a position in kKnobInfo, so the two must keep
      // the same order.
      if (!r.knobs.has(static_cast<Knob>(k))) continue;
      out << (first ? "" : ", ") << quoted(kKnobInfo[k].word);
      first = false;
    }
    // The conversion to int makes the note print as a number even if it is stored in a
    // character-sized type.
    out << "], \"row\": " << i + 1 << ", \"note\": " << int{r.sound.note};
    // An instrument without an alternate gets no "alternate" key at all, rather than a null.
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
    // Drops the flag so that the tests below read the same in both modes: "--kit --check F" goes
    // from four arguments to three, with --check at argv[1]. The flag counts only in first place.
    --argc;
    ++argv;
  }
  const std::string doc = kit ? zumbak::kit_document() : zumbak::document();
  if (argc == 3 && std::string_view(argv[1]) == "--check") {
    // Binary mode keeps line endings as stored, so a copy with CRLF endings counts as different. A
    // file that cannot be opened reads as empty and is reported as differing too.
    std::ifstream file(argv[2], std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    if (stored == doc) return 0;
    std::fprintf(stderr, "%s differs from the %s: write it again with zumbak-voice-constants%s\n",
                 argv[2], kit ? "kit table" : "voices' tables", kit ? " --kit" : "");
    return 1;
  }
  // Whatever is left over is a usage error, with status 2 to tell it from the 1 of a failed check.
  if (argc != 1) {
    std::fprintf(stderr, "usage: zumbak-voice-constants [--kit] [--check FILE]\n");
    return 2;
  }
  std::fputs(doc.c_str(), stdout);
  return 0;
}
