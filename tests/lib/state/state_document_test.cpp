/*
 * Checks the text that write_state produces from a ParameterSet and what load_state does with text
 * it is given. Two kinds of comparison carry the tests: the document's bytes, and a fingerprint
 * taken from the set, which lets one check stand for a comparison of two sets. Loading has three
 * outcomes here: a value is taken, held to its range first if need be; a value is passed over
 * while the load still succeeds; or the document is refused and the set stays as it was. Each test
 * builds its own sets, so the order of the tests does not matter.
 */
#include "lib/state/state_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "lib/params/parameter_set.h"
#include "lib/plugin/block_entry.h"
#include "support/fresh_state_document.h"
#include "support/set_fingerprint.h"

namespace zumbak::testing {
namespace {

constexpr std::string_view kFreshDocument = kFreshStateDocument;

// Two rows of twelve numbers, the second starting with 65535, the largest 16-bit value. The
// pattern case among the partial documents spells out the same text, so change both together.
constexpr std::string_view kSamplePattern =
    "[[1,2,3,4,5,6,7,8,9,10,11,12],[65535,0,0,0,0,0,0,0,0,0,0,0]]";

// A set in which every value differs from its default.
void touch_everything(ParameterSet& set) {
  for (std::size_t i = 0; i < kParamCount; ++i) {
    switch (kParams[i].kind) {
      case ParamKind::Float:
        // Each index gets its own value (index 0 gets 0.013, index 9 gets 0.13), so two floats
        // swapped on the way through a document would show. The values stay below 1 up to index
        // 75, which gets 0.988.
        set.set_normalised(i, 0.013 * static_cast<double>(i + 1));
        break;
      case ParamKind::Switch:
        set.set_normalised(i, 1.0);
        break;
      case ParamKind::Integer:
        set.set_normalised(i, 1.0);
        break;
      case ParamKind::Enumeration:
        set.set_normalised(i, 0.5);
        break;
    }
  }
  set.pattern().restore_text(kSamplePattern);
  set.editor_width().store(1234);
}

TEST(StateDocument, FreshSetWritesTheExactDocument) {
  ParameterSet set;
  // Compares whole documents, so member order, spacing and number format all count, not just the
  // values.
  EXPECT_EQ(write_state(set), kFreshDocument);
}

TEST(StateDocument, SaveLoadSaveGivesTheSameBytes) {
  // The fresh pass cannot reveal a value the loader ignores, because the second set starts with
  // the same defaults. The touched pass can.
  for (const bool touched : {false, true}) {
    ParameterSet first;
    if (touched) touch_everything(first);
    const std::string document = write_state(first);
    ParameterSet second;
    ASSERT_TRUE(load_state(second, document));
    EXPECT_EQ(fingerprint(second), fingerprint(first));
    EXPECT_EQ(write_state(second), document);
  }
}

TEST(StateDocument, WritesShortestFloatsAndPlainValuesHeldInRange) {
  ParameterSet set;
  set.set_plain(param_index("bd_level"), 1.0);
  // Widened to double, 1e-7f is not exactly 1e-7. The writer must still give the shortest text for
  // the float, 1e-7, and not the longer digits of the double.
  set.set_plain(param_index("bd_tone"), static_cast<double>(1e-7f));
  set.set_plain(param_index("bd_decay"), static_cast<double>(123456792.0f));
  // Infinity given to set_plain is held at the top of the range, 1.0. A document number too large
  // for a float is treated differently: load_state leaves the parameter alone.
  set.set_plain(param_index("sd_level"), std::numeric_limits<double>::infinity());
  set.set_plain(param_index("variation"), 7.0);
  set.set_plain(param_index("select"), -3.0);
  // The largest unsigned 32-bit value, which the document carries as a string rather than a
  // number.
  set.editor_width().store(4294967295u);
  const std::string document = write_state(set);
  for (const std::string_view part :
       {R"("bd_level":{"f32":1.0})", R"("bd_tone":{"f32":1e-7})", R"("bd_decay":{"f32":1.0})",
        R"("sd_level":{"f32":1.0})", R"("variation":{"i32":2})", R"("select":{"i32":0})",
        R"("editor-width":"4294967295")"}) {
    EXPECT_NE(document.find(part), std::string::npos) << part;
  }
}

// The document is loaded into one new set and expected_change is applied to another; the two must
// then match.
struct PartialCase {
  std::string document;
  std::function<void(ParameterSet&)> expected_change;
};

// Takes bare members without the outer braces. The empty fields object is needed because a
// document with only one of the two parts is refused.
std::string with_params(std::string_view params) {
  return std::string(R"({"params":{)") + std::string(params) + R"(},"fields":{}})";
}

std::string with_fields(std::string_view fields) {
  return std::string(R"({"params":{},"fields":{)") + std::string(fields) + "}}";
}

// The id must name an existing parameter, since the result of find_id is dereferenced unchecked.
void set(ParameterSet& s, std::string_view id, double plain) {
  s.set_plain(*s.find_id(id), plain);
}

TEST(StateDocument, PartialDocumentsChangeOnlyWhatTheyName) {
  const auto none = [](ParameterSet&) {};
  // A well-formed value of the wrong type is passed over and the load still succeeds: tempo is an
  // f32, so {"i32":1} leaves it alone. A value of the right type but out of range is held instead:
  // variation 7 becomes 2. Editor widths are not held: 4294967296 is one too large for 32 bits and
  // leaves the width unchanged.
  const PartialCase cases[] = {
      {with_params(R"("master":{"f32":0.25})"), [](ParameterSet& s) { set(s, "master", 0.25); }},
      {with_params(R"("tempo":{"i32":1})"), none},
      {with_params(R"("lt_alt":{"f32":1.0})"), none},
      {with_params(R"("variation":{"i32":2})"), [](ParameterSet& s) { set(s, "variation", 2); }},
      {with_params(R"("variation":{"i32":7})"), [](ParameterSet& s) { set(s, "variation", 2); }},
      {with_params(R"("variation":{"string":"B"})"), none},
      {with_params(R"("select":{"i32":-3})"), [](ParameterSet& s) { set(s, "select", 0); }},
      {with_params(R"("select":{"bool":true})"), none},
      {with_params(R"("run":{"bool":true})"), [](ParameterSet& s) { set(s, "run", 1); }},
      {with_params(R"("bd_level":{"f32":1})"), [](ParameterSet& s) { set(s, "bd_level", 1); }},
      {with_params(R"("bd_level":{"f32":0.1234})"),
       [](ParameterSet& s) { set(s, "bd_level", static_cast<double>(0.1234f)); }},
      {with_params(R"("bd_level":{"f32":-2.5e0})"),
       [](ParameterSet& s) { set(s, "bd_level", 0.0); }},
      // Not finite as a 32-bit float: kept out of the set.
      {with_params(R"("bd_level":{"f32":1e39})"), none},
      {with_params(R"("bd_level":{"f32":null})"), none},
      {with_params(R"("xx_level":{"f32":0.5},"zz":{"string":"q"})"), none},
      {with_params(R"("cy_tone":{"f32":0.1},"master":{"f32":0.2},"run":{"bool":true})"),
       [](ParameterSet& s) {
         set(s, "cy_tone", static_cast<double>(0.1f));
         set(s, "master", static_cast<double>(0.2f));
         set(s, "run", 1);
       }},
      {with_fields(R"("editor-width":"1200")"),
       [](ParameterSet& s) { s.editor_width().store(1200); }},
      {with_fields(R"("editor-width":" 1200\n")"),
       [](ParameterSet& s) { s.editor_width().store(1200); }},
      {with_fields(R"("editor-width":"0")"), [](ParameterSet& s) { s.editor_width().store(0); }},
      {with_fields(R"("editor-width":"4294967295")"),
       [](ParameterSet& s) { s.editor_width().store(4294967295u); }},
      {with_fields(R"("editor-width":"4294967296")"), none},
      {with_fields(R"("editor-width":"-5")"), none},
      {with_fields(R"("editor-width":"abc")"), none},
      {with_fields(R"("editor-width":"1.2e3")"), none},
      {with_fields(R"("editor-width":"")"), none},
      {with_fields(R"("editor-width":"1200 1")"), none},
      {with_fields(R"("pattern":"[[1,2,3,4,5,6,7,8,9,10,11,12],[65535,0,0,0,0,0,0,0,0,0,0,0]]")"),
       [](ParameterSet& s) { s.pattern().restore_text(kSamplePattern); }},
      {with_fields(R"("pattern":"[[1,2,3]]","other":"x")"), none},
      // Both forms of the record, with or without a version, members in any
      // order, and unknown members skipped with their values.
      {R"(["0.1.0",{"master":{"f32":0.25}},{"editor-width":"700"}])",
       [](ParameterSet& s) {
         set(s, "master", 0.25);
         // The array form has no member names, so position decides: the version string, then the
         // parameters, then the fields.
         s.editor_width().store(700);
       }},
      {R"({"fields":{"editor-width":"700"},"extra":[1,{"a":[null,{}]}],"params":{},"version":"9"})",
       [](ParameterSet& s) { s.editor_width().store(700); }},
      {" \n{\"params\":{},\"fields\":{}}\t", none},
  };
  for (const PartialCase& c : cases) {
    ParameterSet loaded;
    ParameterSet expected;
    c.expected_change(expected);
    // Must be true even where nothing is expected to change, as passing over a value is not a
    // failure.
    EXPECT_TRUE(load_state(loaded, c.document)) << c.document;
    EXPECT_EQ(fingerprint(loaded), fingerprint(expected)) << c.document;
  }
}

struct OutOfRangeCase {
  std::string_view id;
  std::string_view value;  // as the document gives it
  double held;             // the plain value everyone sees
  std::string_view saved;  // the member the next document writes
};

// A document written elsewhere may carry any plain value. The engine, the
// host's view and the next saved document all get it held in range: a decay
// of 100 would ring for minutes and a tempo of 6 would run the internal clock
// at 30 million beats per minute.
TEST(StateDocument, RestoredValuesAreHeldWithinTheirRange) {
  const OutOfRangeCase cases[] = {
      {"bd_decay", R"({"f32":100})", 1.0, R"("bd_decay":{"f32":1.0})"},
      {"tempo", R"({"f32":6.0})", 1.0, R"("tempo":{"f32":1.0})"},
      {"master", R"({"f32":-3})", 0.0, R"("master":{"f32":0.0})"},
      {"sd_tone", R"({"f32":1e38})", 1.0, R"("sd_tone":{"f32":1.0})"},
      {"cy_tone", R"({"f32":0.1234})", static_cast<double>(0.1234f), R"("cy_tone":{"f32":0.1234})"},
      {"variation", R"({"i32":7})", 2.0, R"("variation":{"i32":2})"},
      {"select", R"({"i32":40})", 11.0, R"("select":{"i32":11})"},
      {"select", R"({"i32":-3})", 0.0, R"("select":{"i32":0})"},
  };
  for (const OutOfRangeCase& c : cases) {
    // Builds one member, for example "bd_decay":{"f32":100}, around the value text of the case.
    std::string member = "\"";
    member.append(c.id).append("\":").append(c.value);
    const std::string document = with_params(member);
    ParameterSet set;
    ASSERT_TRUE(load_state(set, document)) << document;
    const std::size_t i = *set.find_id(c.id);
    EXPECT_EQ(set.plain(i), c.held) << document;
    EXPECT_EQ(set.engine_value(i), c.held) << document;
    // The normalised value is the plain one divided by the parameter's maximum, so it must follow
    // the held value: tempo given as 6.0 is held at 1.0 and divided from there.
    EXPECT_EQ(set.normalised(i), c.held / max_plain(kParams[i])) << document;
    EXPECT_NE(write_state(set).find(c.saved), std::string::npos) << document;
  }
  ParameterSet tempo;
  ASSERT_TRUE(load_state(tempo, with_params(R"("tempo":{"f32":6.0})")));
  // The set keeps tempo on its own small scale and the snapshot turns it into beats per minute:
  // 6.0 is held at 1.0, which gives 300.
  EXPECT_EQ(take_param_snapshot(tempo).tempo_bpm, 300.0f);
}

TEST(StateDocument, MalformedDocumentsChangeNothing) {
  using namespace std::string_view_literals;
  // The table below holds string views into this string and into nul_after, so both must be named
  // variables that outlive it.
  const std::string fresh(kFreshDocument);
  const std::string nul_after = fresh + std::string(1, '\0') + "x";
  // Literals with a raw NUL need the sv suffix. Without it the view would end at the NUL, and the
  // first of them would become a valid document that loads.
  const std::string_view cases[] = {
      "",
      "null",
      "[]",
      "{}",
      "0",
      R"({"params":{}})",
      R"({"fields":{}})",
      R"({"params":{},"fields":3})",
      R"({"params":[],"fields":{}})",
      R"({"params":{},"fields":{},"params":{}})",
      R"({"version":"a","version":"b","params":{},"fields":{}})",
      R"({"params":{},"fields":{},"fields":{}})",
      R"({"version":1,"params":{},"fields":{}})",
      R"({"params":{"master":{"f32":0.25},"master":{"f32":0.5}},"fields":{}})",
      R"({"params":{},"fields":{"pattern":"[]","pattern":"[]"}})",
      // Also members that would be skipped may not be given twice.
      R"({"params":{"zz":{"f32":1},"master":{"f32":0.5},"zz":{"bool":true}},"fields":{}})",
      R"({"params":{},"fields":{"other":"a","other":"b"}})",
      R"({"params":{"master":{}},"fields":{}})",
      R"({"params":{"master":{"f32":0.2,"i32":1}},"fields":{}})",
      R"({"params":{"master":{"f64":0.2}},"fields":{}})",
      R"({"params":{"master":0.2},"fields":{}})",
      R"({"params":{"variation":{"i32":7.0}},"fields":{}})",
      R"({"params":{"variation":{"i32":2147483648}},"fields":{}})",
      R"({"params":{"variation":{"i32":-2147483649}},"fields":{}})",
      R"({"params":{"variation":{"i32":"7"}},"fields":{}})",
      R"({"params":{"run":{"bool":1}},"fields":{}})",
      R"({"params":{"run":{"string":5}},"fields":{}})",
      R"({"params":{"master":{"f32":"0.5"}},"fields":{}})",
      R"({"params":{"master":{"f32":true}},"fields":{}})",
      R"({"params":{},"fields":{"editor-width":960}})",
      R"({"params":{},"fields":{"pattern":null}})",
      R"({"params":{},"fields":{"pattern":["x"]}})",
      // Nothing is applied when a later part fails.
      R"({"params":{"master":{"f32":0.25}},"fields":5})",
      R"({"params":{"master":{"f32":0.25}},"fields":{"editor-width":"1"},"fields":{}})",
      R"(["0.1.0",{},{}, 4])",
      R"(["0.1.0",{}])",
      R"([{},{},"0.1.0"])",
      R"([null,{},{}])",
      R"({"params":{},"fields":{}} {})",
      R"({"params":{},"fields":{}}x)",
      "\xEF\xBB\xBF{\"params\":{},\"fields\":{}}",
      "{\"params\":{},\"fields\":{\"k\":\"\xFF\"}}",
      "{\"params\":{},\"fields\":{\"k\":\"\x01\"}}",
      R"({"params":{},"fields":{"k":"\ud800"}})",
      R"({"params":{},/*c*/"fields":{}})",
      // A NUL byte, raw or escaped, ends no text early: text after it is
      // not silently dropped.
      nul_after,
      "{\"params\":{},\"fields\":{}}\0"sv,
      "{\"params\":{}\0,\"fields\":{}}"sv,
      R"({"params":{},"fields":{"editor-width":"1200\u0000abc"}})",
      R"({"params":{},"fields":{"pattern":"[[1,2,3,4,5,6,7,8,9,10,11,12],[0,0,0,0,0,0,0,0,0,0,0,0]]\u0000x"}})",
      R"({"params":{"master\u0000x":{"f32":0.25}},"fields":{}})",
      R"({"version":"0.1.0\u0000","params":{},"fields":{}})",
      std::string_view(fresh).substr(0, fresh.size() - 1),
      std::string_view(fresh).substr(1),
  };
  for (const std::string_view document : cases) {
    ParameterSet set;
    // Starting from changed values makes a reset to defaults show up as well as a half-applied
    // document. No float here equals the 0.25 that several documents give for master.
    touch_everything(set);
    const auto before = fingerprint(set);
    EXPECT_FALSE(load_state(set, document)) << document;
    EXPECT_EQ(fingerprint(set), before) << document;
  }
}

// A real document nests three levels deep; an unknown member may nest more
// and is skipped, but a depth far beyond any document is refused at once
// rather than costing memory for every level.
TEST(StateDocument, NestingIsLimitedFarAboveARealDocument) {
  // A depth of 2 gives "extra":[[]]. The brackets balance, so only their depth can cause a
  // refusal.
  const auto nested = [](std::size_t depth) {
    return R"({"params":{},"fields":{},"extra":)" + std::string(depth, '[') +
           std::string(depth, ']') + "}";
  };
  ParameterSet set;
  EXPECT_TRUE(load_state(set, nested(200)));
  // With 200 accepted and 300 refused, the limit may move between these depths without breaking
  // the test.
  EXPECT_FALSE(load_state(set, nested(300)));
  EXPECT_FALSE(load_state(set, nested(1'000'000)));
}

}  // namespace
}  // namespace zumbak::testing
