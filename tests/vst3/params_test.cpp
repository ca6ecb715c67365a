// Every parameter as a VST3 host sees it through the controller: ids,
// titles, step counts and defaults as one table, then texts both ways and
// the conversions.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "support/host_number.h"
#include "support/vst3/hosted_vst3.h"
#include "support/vst3/vst3_module.h"
#include "vst3/text16.h"

namespace zumbak::testing {
namespace {

using namespace vst3;

// Checks how the controller lists parameters, turns values into texts and back, and stores what a
// host sets. The fixture creates and initialises a new instance for each test, so values set in
// one test do not reach the next. Tests name a parameter by its text id, which becomes the number
// the controller is asked with, and its UTF-16 answers are narrowed before they are compared. The
// listing test compares against a hand-written table; the others walk short lists of cases.
ParamID id_of(std::string_view text_id) {
  return host_number_of(text_id);
}

struct Row {
  const char* id;
  const char* title;
  // 0 means continuous, and n means n + 1 choices spaced 1/n apart. `select` has 11 steps for 12
  // instruments, so BD at index 1 defaults to 1/11.
  int32_t steps;
  // Compared exactly, so the literal's type matters: 0.8f widened to double is not 0.8, and a row
  // written without the f would fail. Tempo's 0.60206002f is log10(120 / 30), the place of 120 BPM
  // on a logarithmic range from 30 to 300.
  double default_normalised;
  const char* default_text;
};

// Written out from the parameter list rather than read from the plug-in's
// own table, so that a change to either shows.
const Row kRows[] = {
    {"ac_level", "ACCENT level", 0, 0.5f, "0.500"},
    {"bd_level", "BASS DRUM level", 0, 0.8f, "0.800"},
    {"bd_tone", "BASS DRUM tone", 0, 0.5f, "0.500"},
    {"bd_decay", "BASS DRUM decay", 0, 0.5f, "0.500"},
    {"sd_level", "SNARE DRUM level", 0, 0.8f, "0.800"},
    {"sd_tone", "SNARE DRUM tone", 0, 0.5f, "0.500"},
    {"sd_snappy", "SNARE DRUM snappy", 0, 0.5f, "0.500"},
    {"lt_level", "LOW TOM level", 0, 0.8f, "0.800"},
    {"lt_tuning", "LOW TOM tuning", 0, 0.5f, "0.500"},
    {"lt_alt", "LOW CONGA", 1, 0.0, "Off"},
    {"mt_level", "MID TOM level", 0, 0.8f, "0.800"},
    {"mt_tuning", "MID TOM tuning", 0, 0.5f, "0.500"},
    {"mt_alt", "MID CONGA", 1, 0.0, "Off"},
    {"ht_level", "HI TOM level", 0, 0.8f, "0.800"},
    {"ht_tuning", "HI TOM tuning", 0, 0.5f, "0.500"},
    {"ht_alt", "HI CONGA", 1, 0.0, "Off"},
    {"rs_level", "RIM SHOT level", 0, 0.8f, "0.800"},
    {"rs_alt", "CLAVES", 1, 0.0, "Off"},
    {"cp_level", "HAND CLAP level", 0, 0.8f, "0.800"},
    {"cp_alt", "MARACAS", 1, 0.0, "Off"},
    {"cb_level", "COW BELL level", 0, 0.8f, "0.800"},
    {"cy_level", "CYMBAL level", 0, 0.8f, "0.800"},
    {"cy_tone", "CYMBAL tone", 0, 0.5f, "0.500"},
    {"cy_decay", "CYMBAL decay", 0, 0.5f, "0.500"},
    {"oh_level", "OPEN HIHAT level", 0, 0.8f, "0.800"},
    {"oh_decay", "OPEN HIHAT decay", 0, 0.5f, "0.500"},
    {"ch_level", "CLSD HIHAT level", 0, 0.8f, "0.800"},
    {"master", "MASTER volume", 0, 0.8f, "0.800"},
    {"tempo", "TEMPO", 0, 0.60206002f, "120 BPM"},
    {"variation", "BASIC / VARIATION", 2, 0.0, "A"},
    {"run", "START / STOP", 1, 0.0, "Off"},
    {"select", "INSTRUMENT SELECT", 11, 1.0 / 11.0, "BD"},
};

// Each byte becomes one UTF-16 unit without decoding, so "\xc3\xa9" arrives as two units.
std::u16string widen(std::string_view s) {
  return std::u16string(s.begin(), s.end());
}

class Vst3Params : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.created());
    ASSERT_EQ(host.component->initialize(nullptr), kResultOk);
  }
  void TearDown() override { host.component->terminate(); }

  std::string text(const char* id, ParamValue normalised) {
    String128 out{};
    if (host.controller->getParamStringByValue(id_of(id), normalised, out) != kResultOk) {
      // A marker in place of the text lets one string comparison cover both refusals and answers.
      return "<refused>";
    }
    return narrow_text(out, 128);
  }

  std::optional<ParamValue> parse(const char* id, std::string_view text) {
    // A named string keeps the zero-terminated buffer alive for the whole call.
    std::u16string wide = widen(text);
    // Outside 0..1, so a call that reports success without writing a value fails the comparison
    // that follows.
    ParamValue out = -1.0;
    if (host.controller->getParamValueByString(id_of(id), wide.data(), out) != kResultOk) {
      return std::nullopt;
    }
    return out;
  }

  // Must stay declared before `host`, which is built from it and has to be destroyed first.
  Vst3Module module;
  HostedVst3 host{module};
};

TEST_F(Vst3Params, ListsEveryParameterInTableOrder) {
  // The rows above are the list hosts see, written out on purpose.
  IEditController& c = *host.controller;
  const auto count = static_cast<int32_t>(std::size(kRows));
  // Fatal, because the loop below indexes kRows with the same count.
  ASSERT_EQ(c.getParameterCount(), count);
  for (int32_t k = 0; k < count; ++k) {
    const Row& row = kRows[k];
    ParameterInfo info{};
    ASSERT_EQ(c.getParameterInfo(k, info), kResultOk) << k;
    EXPECT_EQ(info.id, id_of(row.id)) << row.id;
    EXPECT_EQ(narrow_text(info.title, 128), row.title);
    EXPECT_EQ(narrow_text(info.units, 128), "") << row.id;
    EXPECT_EQ(info.step_count, row.steps) << row.id;
    EXPECT_EQ(info.default_normalized_value, row.default_normalised) << row.id;
    EXPECT_EQ(info.unit_id, kRootUnitId) << row.id;
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate) << row.id;
    // Nothing has been set yet, so the stored value must still be the default.
    EXPECT_EQ(c.getParamNormalized(info.id), row.default_normalised) << row.id;
    EXPECT_EQ(text(row.id, info.default_normalized_value), row.default_text);
  }
  ParameterInfo info{};
  // With 32 rows the valid indices are 0 to 31, so `count` is the first one past the end.
  EXPECT_EQ(c.getParameterInfo(count, info), kInvalidArgument);
  EXPECT_EQ(c.getParameterInfo(-1, info), kInvalidArgument);
}

TEST_F(Vst3Params, ShowsAndReadsTextsAsHostsEnterThem) {
  struct Case {
    const char* id;
    const char* entered;
    std::optional<double> normalised;  // nullopt: refused
    const char* shown;                 // the text of the value read back
  };
  // Entered values land on thousandths: "120" gives 0.602 rather than 0.60206, and 30 * 10^0.602
  // is about 119.98, shown as 120 BPM. Numbers out of range are held at the ends. Choice names
  // must match in case, while a switch ignores case and reads an unknown word as Off.
  const Case cases[] = {
      {"tempo", "120 BPM", 0.602, "120 BPM"},
      {"tempo", "  120BPM ", 0.602, "120 BPM"},
      {"tempo", "120", 0.602, "120 BPM"},
      {"tempo", "120 bpm", std::nullopt, nullptr},
      {"tempo", "600", 1.0, "300 BPM"},
      {"tempo", "-5", 0.0, "30 BPM"},
      {"master", "0.25", 0.25, "0.250"},
      {"master", "2", 1.0, "1.000"},
      {"master", "loud", std::nullopt, nullptr},
      {"select", "CH", 1.0, "CH"},
      {"select", "ch", std::nullopt, nullptr},
      {"variation", "AB", 0.5, "AB"},
      {"variation", "ab", std::nullopt, nullptr},
      {"run", "TRUE", 1.0, "On"},
      {"run", "yes", 0.0, "Off"},
      {"lt_alt", "on", 1.0, "On"},
      {"run", "\xc3\xa9", 0.0, "Off"},
  };
  for (const Case& c : cases) {
    const auto got = parse(c.id, c.entered);
    // Fatal, so that past the next line both optionals hold a value and can be dereferenced.
    ASSERT_EQ(got.has_value(), c.normalised.has_value()) << c.id << " '" << c.entered << "'";
    if (!got) continue;
    EXPECT_NEAR(*got, *c.normalised, 1e-7) << c.id << " '" << c.entered << "'";
    EXPECT_EQ(text(c.id, *got), c.shown) << c.id << " '" << c.entered << "'";
  }
  EXPECT_EQ(text("master", 2.0 / 3.0), "0.667");
  // 0.5 * 11 = 5.5 rounds up to index 6, RS. A switch differs: exactly 0.5 is still Off.
  EXPECT_EQ(text("select", 0.5), "RS");
  EXPECT_EQ(text("run", 0.5), "Off");
  // Values beyond 0..1 show as the end they pass, not a number as 0.
  EXPECT_EQ(text("master", NAN), "0.000");
  EXPECT_EQ(text("select", 1.5), "CH");
  EXPECT_EQ(text("variation", NAN), "A");
  EXPECT_EQ(text("tempo", -1.0), "30 BPM");
  EXPECT_EQ(text("tempo", 2.0), "300 BPM");
  EXPECT_EQ(text("no_such", 0.5), "<refused>");
  EXPECT_FALSE(parse("no_such", "1").has_value());
}

TEST_F(Vst3Params, ConvertsAndStoresNormalisedValuesPerKind) {
  IEditController& c = *host.controller;
  EXPECT_EQ(c.normalizedParamToPlain(id_of("select"), 0.5), 6.0);
  // The way back gives the step's own position, 6/11, not the 0.5 that led to it.
  EXPECT_EQ(c.plainParamToNormalized(id_of("select"), 6.0), 6.0 / 11.0);
  EXPECT_EQ(c.normalizedParamToPlain(id_of("variation"), 1.0), 2.0);
  EXPECT_EQ(c.normalizedParamToPlain(id_of("run"), 0.5), 0.0);
  EXPECT_NEAR(c.normalizedParamToPlain(id_of("master"), 2.0 / 3.0), 0.667, 1e-7);
  // An unknown id has no error code to return here, so the answer is 0.
  EXPECT_EQ(c.normalizedParamToPlain(id_of("no_such"), 0.5), 0.0);

  struct Set {
    const char* id;
    double value;
    tresult result;
    double stored;
  };
  const Set sets[] = {
      {"master", 2.0 / 3.0, kResultOk, 0.667},
      {"master", 1.5, kResultOk, 1.0},
      {"master", -0.2, kResultOk, 0.0},
      {"master", NAN, kInvalidArgument, 0.0},
      {"run", 0.5, kResultOk, 0.0},
      {"select", 0.5, kResultOk, 6.0 / 11.0},
      {"no_such", 0.5, kInvalidArgument, 0.0},
  };
  // The rows run in order on one instance: the 0.0 expected after the refused NAN is also what the
  // -0.2 row stored.
  for (const Set& s : sets) {
    EXPECT_EQ(c.setParamNormalized(id_of(s.id), s.value), s.result) << s.id << " " << s.value;
    // Read back even after a refusal; an unknown id reads as 0.
    EXPECT_NEAR(c.getParamNormalized(id_of(s.id)), s.stored, 1e-7) << s.id << " " << s.value;
  }
}

}  // namespace
}  // namespace zumbak::testing
