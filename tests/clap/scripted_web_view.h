#pragma once
// The web view of the scripted test module: Zumbak.clap's adapter linked
// with this view in place of the platform's, so that a test host can drive
// the editor's pump, descriptor, scale and visibility without a display.
//
// Each view reads the page's side from a pipe: every line written to
// `page_end` arrives, at the next pump, as a text the page posted. The pipe's
// read end is the view's pump descriptor. What the format asked of the views
// is recorded in one `ScriptedViews`, which the test reaches through the
// module's exported `zumbak_scripted_views` and clears before it starts.
//
// Threads: the test's own, which plays the host's main thread.

#include <string>
#include <vector>

#include "editor/web_view.h"

namespace zumbak::testing {

struct ScriptedViews {
  // What child_view_obstacle answers: empty when views can be made.
  std::string obstacle;

  int made = 0;
  int released = 0;
  int pumps = 0;
  ParentWindow parent;  // of the last view made
  ViewBounds bounds;    // the last view's opening size
  std::vector<double> scales;
  std::vector<bool> visibility;
  std::vector<ViewBounds> resizes;
  int pump_fd = -1;   // the live view's descriptor, or -1
  int page_end = -1;  // where the test writes as the live view's page
};

inline constexpr char kScriptedViewsSymbol[] = "zumbak_scripted_views";
using ScriptedViewsFunction = ScriptedViews* (*)();

}  // namespace zumbak::testing
