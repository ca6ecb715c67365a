#include "editor_e2e/gui_host.h"

#include <cstring>

#include "clap/abi/ext/state.h"
#include "clap/abi/process.h"
#include "support/clap/memory_streams.h"

namespace zumbak::testing {

namespace {

constexpr uint32_t kBlockFrames = 256;
constexpr clap::Id kTimerId = 7;

}  // namespace

GuiHost& GuiHost::self(const clap::Host* host) {
  return *static_cast<GuiHost*>(host->host_data);
}

GuiHost::GuiHost(const ClapModule& module, GuiHostOptions options) : options_(options) {
  host_.clap_version = clap::kVersion;
  host_.host_data = this;
  host_.name = "Zumbak editor test host";
  host_.vendor = "Zumbak";
  host_.url = "";
  host_.version = "1.0.0";
  host_.get_extension = [](const clap::Host* h, const char* id) -> const void* {
    GuiHost& s = self(h);
    if (std::strcmp(id, clap::kExtGui) == 0) return &s.host_gui_;
    if (std::strcmp(id, clap::kExtTimerSupport) == 0) return &s.host_timers_;
    if (std::strcmp(id, clap::kExtLog) == 0 && s.options_.offer_log) return &s.host_log_;
    if (std::strcmp(id, clap::kExtParams) == 0 && s.options_.offer_params) return &s.host_params_;
    return nullptr;
  };
  host_.request_restart = [](const clap::Host*) {};
  host_.request_process = [](const clap::Host*) {};
  host_.request_callback = [](const clap::Host*) {};

  host_gui_.resize_hints_changed = [](const clap::Host*) {};
  host_gui_.request_resize = [](const clap::Host* h, uint32_t width, uint32_t height) {
    GuiHost& s = self(h);
    s.resize_requests.emplace_back(width, height);
    if (!s.options_.accept_resize) return false;
    if (s.parent_) s.parent_->resize(width, height);
    return true;
  };
  host_gui_.request_show = [](const clap::Host*) { return true; };
  host_gui_.request_hide = [](const clap::Host*) { return true; };
  host_gui_.closed = [](const clap::Host*, bool) {};
  host_timers_.register_timer = [](const clap::Host* h, uint32_t, clap::Id* id) {
    ++self(h).timers_registered;
    *id = kTimerId;
    return true;
  };
  host_timers_.unregister_timer = [](const clap::Host* h, clap::Id) {
    ++self(h).timers_unregistered;
    return true;
  };
  host_log_.log = [](const clap::Host* h, clap::LogSeverity, const char* message) {
    self(h).log_lines.emplace_back(message);
  };
  host_params_.rescan = [](const clap::Host*, uint32_t) {};
  host_params_.clear = [](const clap::Host*, clap::Id, uint32_t) {};
  host_params_.request_flush = [](const clap::Host* h) { ++self(h).flush_requests; };

  const clap::PluginFactory* factory = module.factory();
  if (factory == nullptr) return;
  const clap::PluginDescriptor* descriptor = factory->get_plugin_descriptor(factory, 0);
  const clap::Plugin* plugin = factory->create_plugin(factory, &host_, descriptor->id);
  if (plugin == nullptr || !plugin->init(plugin) || !plugin->activate(plugin, 48000.0, 1, 4096) ||
      !plugin->start_processing(plugin)) {
    return;
  }
  plugin_ = plugin;
  gui_ = static_cast<const clap::PluginGui*>(plugin_->get_extension(plugin_, clap::kExtGui));
  timer_ = static_cast<const clap::PluginTimerSupport*>(
      plugin_->get_extension(plugin_, clap::kExtTimerSupport));
}

GuiHost::~GuiHost() {
  if (plugin_ == nullptr) return;
  plugin_->stop_processing(plugin_);
  plugin_->deactivate(plugin_);
  plugin_->destroy(plugin_);
}

bool GuiHost::open_editor() {
  return open_editor_into([this](uint32_t width, uint32_t height) {
    parent_ = std::make_unique<XParent>(width, height);
    return parent_->window();
  });
}

bool GuiHost::open_editor_in(unsigned long window) {
  return open_editor_into([window](uint32_t, uint32_t) { return window; });
}

bool GuiHost::open_editor_into(const std::function<unsigned long(uint32_t, uint32_t)>& window_of) {
  if (gui_ == nullptr || !gui_->create(plugin_, clap::kWindowApiX11, false)) return false;
  gui_->set_scale(plugin_, 1.0);
  uint32_t width = 0;
  uint32_t height = 0;
  if (!gui_->get_size(plugin_, &width, &height)) return false;
  clap::Window window{};
  window.api = clap::kWindowApiX11;
  window.x11 = window_of(width, height);
  if (!gui_->set_parent(plugin_, &window)) return false;
  gui_->get_size(plugin_, &width, &height);
  return gui_->show(plugin_);
}

void GuiHost::close_editor() {
  gui_->hide(plugin_);
  gui_->destroy(plugin_);
  parent_.reset();
}

void GuiHost::tick() {
  pump_editor();
  process_block();
}

void GuiHost::pump_editor() {
  if (timer_ != nullptr) timer_->on_timer(plugin_, kTimerId);
  if (parent_) parent_->drain_events();
}

void GuiHost::process_block() {
  std::vector<float> left(kBlockFrames);
  std::vector<float> right(kBlockFrames);
  float* channels[2] = {left.data(), right.data()};
  clap::AudioBuffer buffer{channels, nullptr, 2, 0, 0};
  clap::InputEvents in{};
  in.ctx = nullptr;
  in.size = [](const clap::InputEvents*) -> uint32_t { return 0; };
  in.get = [](const clap::InputEvents*, uint32_t) -> const clap::EventHeader* { return nullptr; };
  clap::OutputEvents out{};
  out.ctx = this;
  out.try_push = [](const clap::OutputEvents* list, const clap::EventHeader* e) {
    auto* s = static_cast<GuiHost*>(list->ctx);
    if (e->type == clap::kEventParamValue) {
      const auto* v = reinterpret_cast<const clap::EventParamValue*>(e);
      s->out_events.push_back({e->type, v->param_id, v->value});
    } else if (e->type == clap::kEventParamGestureBegin || e->type == clap::kEventParamGestureEnd) {
      const auto* g = reinterpret_cast<const clap::EventParamGesture*>(e);
      s->out_events.push_back({e->type, g->param_id, 0.0});
    }
    return true;
  };
  clap::Process p{};
  p.steady_time = -1;
  p.frames_count = kBlockFrames;
  p.audio_outputs = &buffer;
  p.audio_outputs_count = 1;
  p.in_events = &in;
  p.out_events = &out;
  plugin_->process(plugin_, &p);
}

std::string GuiHost::saved_state() const {
  const auto* state =
      static_cast<const clap::PluginState*>(plugin_->get_extension(plugin_, clap::kExtState));
  MemoryOutput out;
  if (state == nullptr || !state->save(plugin_, out.stream()) || out.bytes.size() < 8) return {};
  return std::string(out.bytes.begin() + 8, out.bytes.end());
}

bool GuiHost::load_state(const std::string& document) const {
  const auto* state =
      static_cast<const clap::PluginState*>(plugin_->get_extension(plugin_, clap::kExtState));
  std::vector<unsigned char> bytes(8);
  for (std::size_t i = 0; i < 8; ++i) {
    bytes[i] = static_cast<unsigned char>(uint64_t{document.size()} >> (8 * i));
  }
  bytes.insert(bytes.end(), document.begin(), document.end());
  MemoryInput in(bytes);
  return state != nullptr && state->load(plugin_, in.stream());
}

std::pair<uint32_t, uint32_t> GuiHost::editor_size() const {
  uint32_t width = 0;
  uint32_t height = 0;
  if (gui_ != nullptr) gui_->get_size(plugin_, &width, &height);
  return {width, height};
}

}  // namespace zumbak::testing
