// The gui, timer-support and posix-fd-support extensions: the editor
// embedded into a host's X11 window (the only window API offered; no
// floating window), and the timer and descriptor that drive its web view.
// Every call is a main-thread call: one made on another thread is refused.
// Until `create` (and after `destroy`) only is_api_supported,
// get_preferred_api and create answer; the calls on the editor are refused
// and destroy does nothing. `create` is refused, with the editor's failure
// line, where no view can be opened (no display). set_transient and
// suggest_title, which only a floating window has, are refused and ignored
// on any thread. Sizes are the host's pixels (see clap_editor.h).

#include <cstring>
#include <memory>

#include "clap/abi/ext/gui.h"
#include "clap/abi/ext/posix_fd_support.h"
#include "clap/abi/ext/timer_support.h"
#include "clap/editor/clap_editor.h"
#include "clap/editor_attachment.h"
#include "clap/instance.h"

namespace zumbak {

namespace {

bool is_x11_embedded(const char* api, bool is_floating) {
  return api != nullptr && std::strcmp(api, clap::kWindowApiX11) == 0 && !is_floating;
}

// The instance for a main-thread call, or null.
ClapInstance* main_thread_instance(const clap::Plugin* plugin) {
  ClapInstance* s = ClapInstance::from(plugin);
  return s != nullptr && s->main_thread_call() ? s : nullptr;
}

// The instance's editor for a main-thread call, or null.
ClapEditor* editor_of(const clap::Plugin* plugin) {
  ClapInstance* s = main_thread_instance(plugin);
  return s != nullptr ? static_cast<ClapEditor*>(s->editor().get()) : nullptr;
}

bool is_api_supported(const clap::Plugin* plugin, const char* api, bool is_floating) {
  return main_thread_instance(plugin) != nullptr && is_x11_embedded(api, is_floating);
}

bool get_preferred_api(const clap::Plugin* plugin, const char** api, bool* is_floating) {
  if (main_thread_instance(plugin) == nullptr || api == nullptr || is_floating == nullptr) {
    return false;
  }
  *api = clap::kWindowApiX11;
  *is_floating = false;
  return true;
}

bool create(const clap::Plugin* plugin, const char* api, bool is_floating) {
  ClapInstance* s = main_thread_instance(plugin);
  if (s == nullptr || s->editor() || !is_x11_embedded(api, is_floating)) return false;
  if (!ClapEditor::can_open(*s)) return false;
  s->editor() = std::make_unique<ClapEditor>(*s);
  return true;
}

void destroy(const clap::Plugin* plugin) {
  if (ClapInstance* s = main_thread_instance(plugin)) s->editor().reset();
}

bool set_scale(const clap::Plugin* plugin, double scale) {
  ClapEditor* e = editor_of(plugin);
  return e != nullptr && e->set_scale(scale);
}

bool get_size(const clap::Plugin* plugin, uint32_t* width, uint32_t* height) {
  const ClapEditor* e = editor_of(plugin);
  if (e == nullptr || width == nullptr || height == nullptr) return false;
  const ViewBounds size = e->size();
  *width = size.width;
  *height = size.height;
  return true;
}

bool can_resize(const clap::Plugin* plugin) {
  return editor_of(plugin) != nullptr;
}

bool get_resize_hints(const clap::Plugin* plugin, clap::GuiResizeHints* hints) {
  if (editor_of(plugin) == nullptr || hints == nullptr) return false;
  *hints = {true, true, true, 16, 9};
  return true;
}

bool adjust_size(const clap::Plugin* plugin, uint32_t* width, uint32_t* height) {
  if (editor_of(plugin) == nullptr || width == nullptr || height == nullptr) return false;
  const ViewBounds size = editor_of(plugin)->adjust_size(*width, *height);
  *width = size.width;
  *height = size.height;
  return true;
}

bool set_size(const clap::Plugin* plugin, uint32_t width, uint32_t height) {
  ClapEditor* e = editor_of(plugin);
  if (e == nullptr) return false;
  e->set_size(width, height);
  return true;
}

bool set_parent(const clap::Plugin* plugin, const clap::Window* window) {
  ClapEditor* e = editor_of(plugin);
  if (e == nullptr || window == nullptr || window->api == nullptr ||
      std::strcmp(window->api, clap::kWindowApiX11) != 0) {
    return false;
  }
  e->set_parent(window->x11);
  return true;
}

// Only a floating window has a transient parent or a title.
bool set_transient(const clap::Plugin*, const clap::Window*) {
  return false;
}
void suggest_title(const clap::Plugin*, const char*) {}

// The host maps and unmaps its own window; a hidden view does no work.
bool show(const clap::Plugin* plugin) {
  ClapEditor* e = editor_of(plugin);
  if (e != nullptr) e->set_visible(true);
  return e != nullptr;
}
bool hide(const clap::Plugin* plugin) {
  ClapEditor* e = editor_of(plugin);
  if (e != nullptr) e->set_visible(false);
  return e != nullptr;
}

void on_timer(const clap::Plugin* plugin, clap::Id timer) {
  if (ClapEditor* e = editor_of(plugin)) e->on_timer(timer);
}

void on_fd(const clap::Plugin* plugin, int fd, clap::PosixFdFlags) {
  if (ClapEditor* e = editor_of(plugin)) e->on_fd(fd);
}

constexpr clap::PluginGui kGui = {
    is_api_supported, get_preferred_api, create,           destroy,     set_scale,
    get_size,         can_resize,        get_resize_hints, adjust_size, set_size,
    set_parent,       set_transient,     suggest_title,    show,        hide};
constexpr clap::PluginTimerSupport kTimerSupport = {on_timer};
constexpr clap::PluginPosixFdSupport kPosixFdSupport = {on_fd};

}  // namespace

const void* editor_extension(const char* id) {
  if (std::strcmp(id, clap::kExtGui) == 0) return &kGui;
  if (std::strcmp(id, clap::kExtTimerSupport) == 0) return &kTimerSupport;
  if (std::strcmp(id, clap::kExtPosixFdSupport) == 0) return &kPosixFdSupport;
  return nullptr;
}

}  // namespace zumbak
