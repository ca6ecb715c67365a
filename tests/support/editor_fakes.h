#pragma once
// A format's editor context and a platform's web view, as the editor sees
// them, recording what the editor asks of each.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_context.h"
#include "editor/web_view.h"
#include "lib/params/parameter_set.h"
#include "lib/params/parameter_table.h"
#include "presets/preset_state.h"

namespace zumbak::testing {

// Records every call as text, naming the parameter by its id ("begin
// bd_level", "set bd_level 0.500000", "end bd_level", "resize 800x450"; an
// index past the table as "#index") and, like a format, stores set values in
// the parameter set. `accept_resize` is the host's answer. `mark_dirty` is
// counted apart, with the pattern and width it saw.
class FakeEditorContext final : public EditorContext {
 public:
  explicit FakeEditorContext(std::shared_ptr<ParameterSet> params) : params_(std::move(params)) {}

  void begin_gesture(std::size_t index) override { calls.push_back("begin " + id_of(index)); }
  void set_normalised(std::size_t index, double normalised) override {
    calls.push_back("set " + id_of(index) + " " + std::to_string(normalised));
    values.push_back(normalised);
    params_->set_normalised(index, normalised);
  }
  void end_gesture(std::size_t index) override { calls.push_back("end " + id_of(index)); }
  bool request_resize(uint32_t width, uint32_t height) override {
    calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    // What a host reads back while it decides: the editor's size now.
    width_seen = params_->editor_width().load();
    return accept_resize;
  }
  void mark_dirty() override {
    ++dirty_marks;
    dirty_seen.push_back({params_->pattern().snapshot(), params_->editor_width().load()});
  }

  bool load_preset(const FactoryPreset& preset) override {
    calls.push_back("preset " + std::string(preset.key));
    return load_factory_preset(*params_, preset);
  }

  bool accept_resize = true;
  int dirty_marks = 0;
  struct Seen {
    PatternMemory::Masks pattern;
    uint32_t width;
  };
  std::vector<Seen> dirty_seen;  // what the saved state held at each mark
  std::vector<std::string> calls;
  std::vector<double> values;  // every value set, unrounded
  uint32_t width_seen = 0;

 private:
  static std::string id_of(std::size_t index) {
    if (index < kParamCount) return std::string(kParams[index].id);
    std::string text = "#";
    text += std::to_string(index);
    return text;
  }

  std::shared_ptr<ParameterSet> params_;
};

class FakeWebView;

// What happened to the fake views of one test.
struct ViewEvents {
  int made = 0;
  int released = 0;
  int pumps = 0;
  ParentWindow parent;  // the last view's
  std::vector<ViewBounds> resizes;
  std::vector<double> scales;
  std::vector<bool> visibility;
  int pump_fd = -1;               // what the views answer for their descriptor
  FakeWebView* live = nullptr;    // the view not yet released, if any
  std::function<void()> on_pump;  // run inside pump(), as the page's messages are
};

// Owns its settings, handlers included, as a platform's view does.
class FakeWebView final : public WebView {
 public:
  FakeWebView(std::shared_ptr<ViewEvents> events, WebViewSettings s)
      : settings(std::move(s)), events_(std::move(events)) {
    ++events_->made;
    events_->live = this;
  }
  ~FakeWebView() override {
    ++events_->released;
    if (events_->live == this) events_->live = nullptr;
  }
  void resize(ViewBounds bounds) override { events_->resizes.push_back(bounds); }
  void set_scale(double scale) override { events_->scales.push_back(scale); }
  void set_visible(bool visible) override { events_->visibility.push_back(visible); }
  int pump_fd() const override { return events_->pump_fd; }
  void pump() override {
    ++events_->pumps;
    if (events_->on_pump) events_->on_pump();
  }

  WebViewSettings settings;

 private:
  std::shared_ptr<ViewEvents> events_;
};

// A view factory that makes fake views, or fails with `failure` when set.
inline auto fake_view_factory(std::shared_ptr<ViewEvents> events, std::string failure = {}) {
  return [events, failure](ParentWindow parent, WebViewSettings settings) -> WebViewResult {
    if (!failure.empty()) return failure;
    events->parent = parent;
    return std::make_unique<FakeWebView>(events, std::move(settings));
  };
}

}  // namespace zumbak::testing
