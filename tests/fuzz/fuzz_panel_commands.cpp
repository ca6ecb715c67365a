// Arbitrary bytes as one panel command. Whatever arrives: nothing crashes, a
// text that starts with no command word changes nothing and asks nothing, a
// set value reaches the host within 0..1, at most one step of the pattern
// memory flips (a preset load aside, which replaces the whole pattern), and
// the editor width stays where it was or moves within 640..1920 (back where
// it was when the host refuses).

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "editor/editor_size.h"
#include "editor/panel_commands.h"
#include "support/editor_fakes.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "panel command property broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zumbak;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto params = std::make_shared<ParameterSet>();
  params->pattern().toggle(0, 1, 4);
  params->editor_width().store(5000);  // a restored width outside the panel's range
  auto context = std::make_shared<testing::FakeEditorContext>(params);
  context->accept_resize = size % 2 == 0;
  auto events = std::make_shared<testing::ViewEvents>();
  auto slot = std::make_shared<WebViewSlot>();
  slot->fill(std::make_unique<testing::FakeWebView>(events, WebViewSettings{}));
  PanelMessageHandler handle(params, build_parameter_id_map(), context, slot);

  const PatternMemory::Masks before = params->pattern().snapshot();
  handle(text);

  const std::string_view word = text.substr(0, text.find(' '));
  const bool loads_preset = word == "preset";
  const bool command = word == "begin" || word == "set" || word == "end" || word == "step" ||
                       word == "size" || loads_preset;
  if (!command && (!context->calls.empty() || params->changes() != 0 ||
                   params->editor_width().load() != 5000 || !events->resizes.empty()))
    fail("a message that is no command changed something");
  for (double v : context->values) {
    if (!(v >= 0.0 && v <= 1.0)) fail("a set value outside 0..1");
  }
  int flipped = 0;
  const PatternMemory::Masks after = params->pattern().snapshot();
  for (std::size_t m = 0; m < PatternMemory::kMasks; ++m)
    flipped += std::popcount(static_cast<unsigned>(before[m] ^ after[m]));
  if (loads_preset) {
    if (context->calls.size() > 1) fail("a preset command asked the host more than once");
    if (!events->resizes.empty()) fail("a preset command resized the view");
    return 0;
  }
  if (flipped > 1) fail("more than one step flipped");
  if (flipped == 1 && !text.starts_with("step ")) fail("a step flipped by another command");
  const uint32_t width = params->editor_width().load();
  if (width != 5000 && (width < kMinEditorWidth || width > kMaxEditorWidth))
    fail("an editor width outside 640..1920");
  if (width != 5000 && !context->accept_resize) fail("a refused resize kept its width");
  if (events->resizes.size() > 1) fail("more than one view resize");
  for (const ViewBounds& b : events->resizes) {
    if (b.width != width || b.height != width * 9 / 16) fail("the view resized off the width");
  }
  return 0;
}
