/*
 * Asks a PanelRequestHandler for paths and checks the content type and body it answers with: a
 * stored panel file, the preset list, or a state document written from the shared ParameterSet and
 * playing step. The tests change those two directly and ask again, so an answer must be built from
 * the values of that moment. Whole documents are compared as exact text, down to the spacing
 * inside bits, so a change of format alone fails here too.
 */
#include "editor/panel_requests.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "editor/panel_files.h"
#include "lib/params/parameter_table.h"
#include "lib/state/state_document.h"
#include "presets/preset_state.h"

namespace zumbak::testing {
namespace {

// Every parameter at its default, nothing playing, both patterns empty.
constexpr std::string_view kFreshDocument =
    R"({"p":{"ac_level":0.5,"bd_level":0.8,"bd_tone":0.5,"bd_decay":0.5,"sd_level":0.8,)"
    R"("sd_tone":0.5,"sd_snappy":0.5,"lt_level":0.8,"lt_tuning":0.5,"lt_alt":0,"mt_level":0.8,)"
    R"("mt_tuning":0.5,"mt_alt":0,"ht_level":0.8,"ht_tuning":0.5,"ht_alt":0,"rs_level":0.8,)"
    R"("rs_alt":0,"cp_level":0.8,"cp_alt":0,"cb_level":0.8,"cy_level":0.8,"cy_tone":0.5,)"
    R"("cy_decay":0.5,"oh_level":0.8,"oh_decay":0.5,"ch_level":0.8,"master":0.8,)"
    R"("tempo":0.60206,"variation":0,"run":0,"select":0.09090909},"step":-1,)"
    R"("bits":[[0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]],)"
    R"("preset":null})";

class PanelRequests : public ::testing::Test {
 protected:
  std::shared_ptr<ParameterSet> params = std::make_shared<ParameterSet>();
  std::shared_ptr<std::atomic<int32_t>> step = std::make_shared<std::atomic<int32_t>>(-1);
  // Built once and used for all requests of a test, so it must not answer from values read at its
  // construction.
  PanelRequestHandler handler{params, step};
};

TEST_F(PanelRequests, EveryPathIsAnsweredFromTheStoredFilesOrTheState) {
  const struct {
    const char* path;
    const char* content_type;
    std::string_view body;  // empty: the state document
  } cases[] = {
      {"/assets/index.js", "text/javascript", panel_files::kIndexJs},
      {"/assets/index.js?v=2", "text/javascript", panel_files::kIndexJs},
      {"/assets/index.css", "text/css", panel_files::kIndexCss},
      {"/state", "application/json", {}},
      {"/state?t=1", "application/json", {}},
      {"/", "text/html", panel_files::kIndexHtml},
      {"", "text/html", panel_files::kIndexHtml},
      {"/?plugin", "text/html", panel_files::kIndexHtml},
      {"/index.html", "text/html", panel_files::kIndexHtml},
      {"/STATE", "text/html", panel_files::kIndexHtml},
      {"/state/", "text/html", panel_files::kIndexHtml},
      {"state", "text/html", panel_files::kIndexHtml},
      {"/assets/index.js/", "text/html", panel_files::kIndexHtml},
      {"/assets/index%2ejs", "text/html", panel_files::kIndexHtml},
      {"/assets/", "text/html", panel_files::kIndexHtml},
      {"/../web/index.html", "text/html", panel_files::kIndexHtml},
  };
  // A path is matched exactly once its query is cut off: other case, a trailing slash, a missing
  // leading slash or an escaped dot make it a different path. The unmatched paths here get the
  // index page, not an error.
  for (const auto& c : cases) {
    const SchemeResponse response = handler(c.path);
    EXPECT_EQ(response.content_type, c.content_type) << c.path;
    if (c.body.empty()) {
      EXPECT_EQ(response.body, kFreshDocument) << c.path;
    } else {
      EXPECT_EQ(response.body, c.body) << c.path;
    }
  }
}

TEST_F(PanelRequests, TheStoredFilesAreThePanelsOwn) {
  EXPECT_TRUE(panel_files::kIndexHtml.starts_with("<!doctype html>"));
  // The page must name the script by the path the handler serves it under.
  EXPECT_NE(panel_files::kIndexHtml.find("/assets/index.js"), std::string_view::npos);
  EXPECT_NE(panel_files::kIndexJs.find("postMessage"), std::string_view::npos);
  // An empty stylesheet would also be taken for the state marker in the table of paths above.
  EXPECT_FALSE(panel_files::kIndexCss.empty());
}

TEST_F(PanelRequests, TheStateDocumentShowsTheLiveValues) {
  ParameterSet& p = *params;
  p.set_normalised(param_index("bd_level"), 1.0);  // top of the range
  p.set_normalised(param_index("master"), 0.0);    // bottom
  p.set_normalised(param_index("bd_tone"), 0.25);
  p.set_plain(param_index("sd_tone"), 1e-7);        // restored unsnapped
  p.set_plain(param_index("sd_snappy"), 7.0);       // restored out of range
  p.set_normalised(param_index("variation"), 0.5);  // "AB"
  p.set_normalised(param_index("select"), 1.0);
  p.set_normalised(param_index("lt_alt"), 1.0);
  // Comes back as 0.3, just as 1e-7 comes back as 0.0000001: the document writes short decimals,
  // without an exponent or rounding digits.
  p.set_normalised(param_index("cy_decay"), 0.3);
  p.set_modulation(param_index("cy_decay"), 0.5);                    // never shown
  // Steps are bits from the lowest up: 1 + 16 + 256 + 4096 = 4369 for this row. All sixteen give
  // 65535, and bit 15 alone gives 32768.
  for (unsigned s : {0u, 4u, 8u, 12u}) p.pattern().toggle(0, 1, s);  // A, BD: 1, 5, 9, 13
  for (unsigned s = 0; s < 16; ++s) p.pattern().toggle(1, 11, s);    // B, CH: all on
  p.pattern().toggle(1, 0, 15);                                      // B, AC: 16
  step->store(7);

  EXPECT_EQ(handler("/state").body,
            R"({"p":{"ac_level":0.5,"bd_level":1,"bd_tone":0.25,"bd_decay":0.5,"sd_level":0.8,)"
            R"("sd_tone":0.0000001,"sd_snappy":1,"lt_level":0.8,"lt_tuning":0.5,"lt_alt":1,)"
            R"("mt_level":0.8,"mt_tuning":0.5,"mt_alt":0,"ht_level":0.8,"ht_tuning":0.5,)"
            R"("ht_alt":0,"rs_level":0.8,"rs_alt":0,"cp_level":0.8,"cp_alt":0,"cb_level":0.8,)"
            R"("cy_level":0.8,"cy_tone":0.5,"cy_decay":0.3,"oh_level":0.8,"oh_decay":0.5,)"
            R"("ch_level":0.8,"master":0,"tempo":0.60206,"variation":0.5,"run":0,"select":1},)"
            R"("step":7,"bits":[[0, 4369, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0], )"
            R"([32768, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 65535]],"preset":null})");

  // Nothing is cached: the next request sees the next values.
  step->store(-1);
  // Turns bit 0 off again: 4369 - 1 = 4368.
  p.pattern().toggle(0, 1, 0);
  const std::string again = handler("/state").body;
  EXPECT_NE(again.find(R"("step":-1,"bits":[[0, 4368, )"), std::string::npos) << again;
}

TEST_F(PanelRequests, ThePresetListAndThePresetLastLoadedAreShown) {
  std::string list = "[";
  // A comma goes in once the list is longer than its opening bracket. Names are quoted without
  // escaping, so the comparison holds as long as they contain no quotes or backslashes.
  for (const FactoryPreset& preset : factory_presets()) {
    list += (list.size() > 1 ? ",\"" : "\"") + std::string(preset.name) + '"';
  }
  list += ']';
  const SchemeResponse names = handler("/presets");
  EXPECT_EQ(names.content_type, "application/json");
  EXPECT_EQ(names.body, list);
  EXPECT_TRUE(names.body.starts_with(R"(["Init",)")) << names.body;

  const FactoryPreset& preset = factory_presets()[3];
  // The start of the preset field, shared by the checks below; the two braces after edited close
  // the preset and the whole document.
  const std::string shown = R"(,"preset":{"index":3,"name":")" + std::string(preset.name) + '"';
  ASSERT_TRUE(load_factory_preset(*params, preset));
  EXPECT_TRUE(handler("/state").body.ends_with(shown + R"(,"edited":false}})"));
  // Flipping the same bit twice ends with edited false again, so the flag must follow from how the
  // present values differ from the preset, not from remembering that something was touched.
  params->pattern().toggle(0, 4, 2);
  EXPECT_TRUE(handler("/state").body.ends_with(shown + R"(,"edited":true}})"));
  params->pattern().toggle(0, 4, 2);
  EXPECT_TRUE(handler("/state").body.ends_with(shown + R"(,"edited":false}})"));
  const std::size_t master = *params->find_id("master");
  const double was = params->normalised(master);
  // Picks a value that surely differs from the present one: 0.8 becomes 0.1, and 0.3 becomes 0.9.
  params->set_normalised(master, was > 0.5 ? 0.1 : 0.9);
  EXPECT_TRUE(handler("/state").body.ends_with(shown + R"(,"edited":true}})"));
  params->set_normalised(master, was);  // a host setting it back
  EXPECT_TRUE(handler("/state").body.ends_with(shown + R"(,"edited":false}})"));
  // Neither the window's size nor the playing step is part of a preset.
  params->editor_width().store(1500);
  step->store(5);
  EXPECT_TRUE(handler("/state").body.ends_with(shown + R"(,"edited":false}})"));

  // A project's state without the field: no preset.
  ASSERT_TRUE(load_state(*params, preset.document));
  // The document just loaded is the preset's own, yet no preset is shown: one is not recognised by
  // its values alone.
  EXPECT_TRUE(handler("/state").body.ends_with(R"(,"preset":null})"));
}

}  // namespace
}  // namespace zumbak::testing
