// Every parameter through the params extension: ids, names, ranges,
// defaults, flags, values and texts both ways, and automation by flush.

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "support/clap/hosted_plugin.h"
#include "support/host_number.h"

namespace zumbak::testing {
namespace {

// One row of the table the tests check the plug-in against. Values are held as double but written
// from float literals: 0.8f widened to double is slightly more than 0.8, and the exact comparisons
// below would fail on a plain 0.8.
struct ExpectedParam {
  const char* id;
  const char* name;
  double max;  // the minimum is 0 for every parameter
  double default_value;
  bool stepped;
};

// The tempo is 30 BPM times 10 to the power of the value, so log10 4, about 0.60206, stands for
// 120 BPM. It is narrowed to float for the exact comparison and, unlike a typed tempo, is not
// rounded to 0.001.
const double kTempoDefault = static_cast<float>(std::log10(4.0));

// A row's position is the index passed to get_info, so a parameter added or moved in the plug-in
// needs the same change here.
const ExpectedParam kExpected[] = {
    {"ac_level", "ACCENT level", 1, 0.5f, false},
    {"bd_level", "BASS DRUM level", 1, 0.8f, false},
    {"bd_tone", "BASS DRUM tone", 1, 0.5f, false},
    {"bd_decay", "BASS DRUM decay", 1, 0.5f, false},
    {"sd_level", "SNARE DRUM level", 1, 0.8f, false},
    {"sd_tone", "SNARE DRUM tone", 1, 0.5f, false},
    {"sd_snappy", "SNARE DRUM snappy", 1, 0.5f, false},
    {"lt_level", "LOW TOM level", 1, 0.8f, false},
    {"lt_tuning", "LOW TOM tuning", 1, 0.5f, false},
    {"lt_alt", "LOW CONGA", 1, 0, true},
    {"mt_level", "MID TOM level", 1, 0.8f, false},
    {"mt_tuning", "MID TOM tuning", 1, 0.5f, false},
    {"mt_alt", "MID CONGA", 1, 0, true},
    {"ht_level", "HI TOM level", 1, 0.8f, false},
    {"ht_tuning", "HI TOM tuning", 1, 0.5f, false},
    {"ht_alt", "HI CONGA", 1, 0, true},
    {"rs_level", "RIM SHOT level", 1, 0.8f, false},
    {"rs_alt", "CLAVES", 1, 0, true},
    {"cp_level", "HAND CLAP level", 1, 0.8f, false},
    {"cp_alt", "MARACAS", 1, 0, true},
    {"cb_level", "COW BELL level", 1, 0.8f, false},
    {"cy_level", "CYMBAL level", 1, 0.8f, false},
    {"cy_tone", "CYMBAL tone", 1, 0.5f, false},
    {"cy_decay", "CYMBAL decay", 1, 0.5f, false},
    {"oh_level", "OPEN HIHAT level", 1, 0.8f, false},
    {"oh_decay", "OPEN HIHAT decay", 1, 0.5f, false},
    {"ch_level", "CLSD HIHAT level", 1, 0.8f, false},
    {"master", "MASTER volume", 1, 0.8f, false},
    {"tempo", "TEMPO", 1, kTempoDefault, false},
    {"variation", "BASIC / VARIATION", 2, 0, true},
    {"run", "START / STOP", 1, 0, true},
    {"select", "INSTRUMENT SELECT", 11, 1, true},
};

// Each test gets a fresh, initialised but never activated plug-in, so values start at their
// defaults and flush belongs to the main thread.
class ClapParams : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(plugin.init()); }

  const clap::PluginParams& params() { return plugin.params(); }
  const clap::Plugin* p() { return plugin.plugin(); }

  // A refusal comes back as nullopt, which keeps it apart from an empty text. The capacity is only
  // what the plug-in is told; it must not exceed the 64 bytes of the buffer.
  std::optional<std::string> to_text(std::string_view id, double value, uint32_t capacity = 64) {
    char buffer[64] = {};
    host.role = ThreadRole::Main;
    if (!params().value_to_text(p(), host_number_of(id), value, buffer, capacity)) {
      return std::nullopt;
    }
    return std::string(buffer);
  }

  std::optional<double> from_text(std::string_view id, const char* text) {
    // No parameter's range contains -1, so a call that reports success without writing a value
    // fails the comparison.
    double v = -1.0;
    host.role = ThreadRole::Main;
    if (!params().text_to_value(p(), host_number_of(id), text, &v)) return std::nullopt;
    return v;
  }

  // Host automation while the plug-in is not processing.
  void flush_value(std::string_view id, double value) {
    // The role must be the main thread here: on an inactive plug-in, a flush from the audio thread
    // leaves the value as it was.
    EventList events;
    events.param_value(0, host_number_of(id), value);
    host.role = ThreadRole::Main;
    params().flush(p(), events.input(), nullptr);
  }

  // Members are built in this order and destroyed in reverse, so the module and the host outlive
  // the plug-in that is built from them.
  ClapModule module;
  FakeHost host;
  HostedPlugin plugin{module, host};
};

TEST_F(ClapParams, InfoOfAllParametersInTableOrder) {
  // The list below is the one hosts see, row by row, written out on purpose.
  const auto count = static_cast<uint32_t>(std::size(kExpected));
  ASSERT_EQ(params().count(p()), count);
  // A set drops duplicates: if two of the 32 parameters shared an id, it would end up with 31
  // entries and the size check would fail.
  std::set<clap::Id> ids;
  for (uint32_t i = 0; i < count; ++i) {
    const ExpectedParam& e = kExpected[i];
    SCOPED_TRACE(e.id);
    clap::ParamInfo info{};
    ASSERT_TRUE(params().get_info(p(), i, &info));
    EXPECT_EQ(info.id, host_number_of(e.id));
    EXPECT_EQ(std::string(info.name), e.name);
    EXPECT_EQ(std::string(info.module), "");
    EXPECT_EQ(info.min_value, 0.0);
    EXPECT_EQ(info.max_value, e.max);
    EXPECT_EQ(info.default_value, e.default_value);
    // The flags are compared as a whole, so an extra flag fails the test just as a missing one
    // does.
    const uint32_t flags = clap::kParamIsAutomatable | clap::kParamIsModulatable |
                           (e.stepped ? clap::kParamIsStepped : 0u);
    EXPECT_EQ(info.flags, flags);
    ids.insert(info.id);
  }
  EXPECT_EQ(ids.size(), count);
  clap::ParamInfo info{};
  // Indices run from 0 to count - 1, so count itself is the first one that must be refused.
  EXPECT_FALSE(params().get_info(p(), count, &info));
}

TEST_F(ClapParams, FreshValuesAreTheDefaults) {
  for (const ExpectedParam& e : kExpected) {
    EXPECT_EQ(plugin.value(host_number_of(e.id)), e.default_value) << e.id;
  }
  double v = 0;
  EXPECT_FALSE(params().get_value(p(), host_number_of("volume"), &v));
}

TEST_F(ClapParams, FreshTexts) {
  const struct {
    const char* id;
    const char* text;
  } cases[] = {
      {"tempo", "120 BPM"},  {"ac_level", "0.500"}, {"master", "0.800"},    {"bd_level", "0.800"},
      {"ch_level", "0.800"}, {"bd_tone", "0.500"},  {"sd_snappy", "0.500"}, {"lt_tuning", "0.500"},
      {"variation", "A"},    {"run", "Off"},        {"lt_alt", "Off"},      {"select", "BD"},
  };
  for (const auto& c : cases) {
    host.role = ThreadRole::Main;
    EXPECT_EQ(to_text(c.id, plugin.value(host_number_of(c.id))), c.text) << c.id;
  }
}

// Values outside the range show as the nearest limit. Tempo 0.5 is 30 times the square root of 10,
// about 94.87, shown as 95 BPM.
TEST_F(ClapParams, ValueToTextInTheHostsUnits) {
  const struct {
    const char* id;
    double value;
    const char* text;
  } cases[] = {
      {"master", 2.0 / 3.0, "0.667"},
      {"master", 1.5, "1.000"},
      {"master", -0.2, "0.000"},
      {"tempo", 0.0, "30 BPM"},
      {"tempo", 1.0, "300 BPM"},
      {"tempo", 0.5, "95 BPM"},
      {"select", 0, "AC"},
      {"select", 6, "RS"},
      {"select", 11, "CH"},
      {"variation", 1, "AB"},
      {"variation", 2, "B"},
      {"run", 1, "On"},
      {"cp_alt", 0, "Off"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_text(c.id, c.value), c.text) << c.id << " " << c.value;
  }
}

TEST_F(ClapParams, ValueToTextRefusesWhatItCannotAnswerWhole) {
  // The seven characters need a terminating zero as well. With too little room the call fails
  // instead of giving a shortened text.
  EXPECT_EQ(to_text("tempo", 0.602, 7), std::nullopt);  // "120 BPM" needs 8 bytes
  EXPECT_EQ(to_text("tempo", 0.602, 8), "120 BPM");
  EXPECT_EQ(to_text("nothing", 0.5), std::nullopt);
}

TEST_F(ClapParams, TextToValueInTheHostsUnits) {
  const double kTempo120 = 0.602f;  // log10 4 on the 0.001 grid
  // Numbers beyond the range are clamped: 600 BPM would be log10 20, about 1.3, and becomes 1.
  // Zero and negative tempos have no logarithm and still give 0. An unknown word is refused for
  // `select` but reads as off for `run`.
  const struct {
    const char* id;
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"tempo", "120 BPM", kTempo120},
      {"tempo", "120BPM", kTempo120},
      {"tempo", "120", kTempo120},
      {"tempo", "  120 BPM  ", kTempo120},
      {"tempo", "120 bpm", std::nullopt},
      {"tempo", "600", 1.0},
      {"tempo", "20", 0.0},
      {"tempo", "0", 0.0},
      {"tempo", "-5", 0.0},
      {"master", "0.25", 0.25f},
      {"master", "1.5", 1.0},
      {"master", "loud", std::nullopt},
      {"select", "CH", 11.0},
      {"select", "ch", std::nullopt},
      {"select", "XX", std::nullopt},
      {"variation", "AB", 1.0},
      {"variation", "ab", std::nullopt},
      {"run", "TRUE", 1.0},
      {"run", "On", 1.0},
      {"run", "yes", 0.0},
  };
  for (const auto& c : cases) {
    // Comparing optionals keeps a refusal apart from a valid 0.
    EXPECT_EQ(from_text(c.id, c.text), c.value) << c.id << " '" << c.text << "'";
  }
  EXPECT_EQ(from_text("nothing", "1"), std::nullopt);
  // Text conversion never changes the parameter itself.
  EXPECT_EQ(plugin.value(host_number_of("tempo")), kTempoDefault);
}

// The round trip survives the rounding: 120 BPM becomes 0.602, which gives back about 119.98 BPM
// and is shown as 120.
TEST_F(ClapParams, TextEnteredForTempoShowsAsEntered) {
  const std::optional<double> v = from_text("tempo", "120 BPM");
  ASSERT_TRUE(v);
  flush_value("tempo", *v);
  EXPECT_EQ(to_text("tempo", plugin.value(host_number_of("tempo"))), "120 BPM");
}

TEST_F(ClapParams, FlushAppliesValuesInTheHostsUnits) {
  // Rows run in order on one instance, and each expects a value different from the one it finds,
  // so a flush that did nothing would show. `run` at 0.5, for example, must go back to 0 from the
  // 1 set just before. Keep this in mind when reordering or adding rows.
  const struct {
    const char* id;
    double sent;
    double stored;
  } cases[] = {
      {"master", 0.25, 0.25f}, {"master", 2.0 / 3.0, 0.667f},
      {"master", 1.5, 1.0},    {"master", -0.2, 0.0},
      {"select", 6, 6},        {"select", 11, 11},
      {"variation", 2, 2},     {"run", 1, 1},
      {"run", 0.5, 0},         {"lt_alt", 1, 1},
  };
  for (const auto& c : cases) {
    flush_value(c.id, c.sent);
    EXPECT_EQ(plugin.value(host_number_of(c.id)), c.stored) << c.id << " " << c.sent;
  }
}

TEST_F(ClapParams, FlushPassesOverEverythingButParameterValues) {
  // All four events travel in one list. Modulation of -0.5 added to the stored 0.8 of `master`
  // would leave about 0.3, which the loop would catch.
  EventList events;
  events.param_value(0, host_number_of("unknown"), 0.3);
  events.note_on(0, 36, 1.0);
  events.midi(0, 0xb0, 7, 10);                          // a volume control change
  events.param_mod(0, host_number_of("master"), -0.5);  // modulation is not the value
  host.role = ThreadRole::Main;
  params().flush(p(), events.input(), nullptr);
  // Every parameter is checked, not just `master`, because an event applied to the wrong one would
  // otherwise go unnoticed.
  for (const ExpectedParam& e : kExpected) {
    EXPECT_EQ(plugin.value(host_number_of(e.id)), e.default_value) << e.id;
  }
}

}  // namespace
}  // namespace zumbak::testing
