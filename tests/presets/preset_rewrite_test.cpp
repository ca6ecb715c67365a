// Writing a preset data file again from the state writer: the document
// becomes the writer's, everything around it stays byte for byte, and a file
// that is not laid out as a preset, or whose document does not load, is
// refused rather than half rewritten.

#include "preset_rewrite/preset_rewrite.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fresh_state_document.h"

namespace zumbak::testing {
namespace {

const std::string kHead =
    "{\n  \"name\": \"Test\",\n  \"style\": \"test\",\n  \"description\": \"A \\\"test\\\".\",\n"
    "  \"state\": ";

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(PresetRewrite, TheDocumentBecomesTheWritersAndTheRestStays) {
  const std::string fresh(kFreshStateDocument);
  // A document from a writer that had a parameter since taken out and
  // lacked one since added: the first goes, the second comes at its default,
  // and every value the document holds stays.
  const std::string older =
      replaced(replaced(replaced(fresh, R"("cb_level":{"f32":0.8},)", ""),
                        R"("master":{"f32":0.8})", R"("master":{"f32":0.25})"),
               R"("tempo")", R"("ta_gone":{"f32":0.5},"tempo")");
  const std::string expected =
      replaced(fresh, R"("master":{"f32":0.8})", R"("master":{"f32":0.25})");
  for (const std::string tail : {"\n}\n", "\n}"}) {
    std::string why;
    const auto out = preset_rewrite::rewrite(kHead + older + tail, why);
    ASSERT_TRUE(out) << why;
    EXPECT_EQ(*out, kHead + expected + tail);
    // Once written, a second run changes nothing.
    EXPECT_EQ(preset_rewrite::rewrite(*out, why), out);
  }
}

TEST(PresetRewrite, RefusesWhatIsNotAPresetFile) {
  const std::string fresh(kFreshStateDocument);
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no state line", "{\n  \"name\": \"Test\"\n}\n"},
      {"state not last", kHead + fresh + ",\n  \"more\": 1\n}\n"},
      {"state over two lines", kHead + fresh.substr(0, 40) + "\n" + fresh.substr(40) + "\n}\n"},
      {"a document that does not read", kHead + fresh.substr(0, fresh.size() - 1) + "\n}\n"},
      {"the state at the end of the text", kHead + fresh},
  };
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(preset_rewrite::rewrite(c.text, why)) << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

}  // namespace
}  // namespace zumbak::testing
