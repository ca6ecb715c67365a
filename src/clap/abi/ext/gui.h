#pragma once
// GUI: the plug-in's editor window, embedded into a host window or floating.
// Every call of PluginGui is [main-thread]; sizes are in pixels of the
// window API (physical for x11 and win32, logical for cocoa).

#include "clap/abi/host.h"
#include "clap/abi/plugin.h"

namespace zumbak::clap {

inline constexpr char kExtGui[] = "clap.gui";

inline constexpr char kWindowApiWin32[] = "win32";
inline constexpr char kWindowApiCocoa[] = "cocoa";
inline constexpr char kWindowApiX11[] = "x11";
inline constexpr char kWindowApiWayland[] = "wayland";

struct Window {
  const char* api;  // one of the kWindowApi texts
  union {
    void* cocoa;        // NSView*
    unsigned long x11;  // X11 Window
    void* win32;        // HWND
    void* ptr;
  };
};

struct GuiResizeHints {
  bool can_resize_horizontally;
  bool can_resize_vertically;
  bool preserve_aspect_ratio;
  uint32_t aspect_ratio_width;
  uint32_t aspect_ratio_height;
};

struct PluginGui {
  bool (*is_api_supported)(const Plugin* plugin, const char* api, bool is_floating);
  // *api must point at one of the kWindowApi texts (not a copy).
  bool (*get_preferred_api)(const Plugin* plugin, const char** api, bool* is_floating);
  bool (*create)(const Plugin* plugin, const char* api, bool is_floating);
  void (*destroy)(const Plugin* plugin);
  bool (*set_scale)(const Plugin* plugin, double scale);
  bool (*get_size)(const Plugin* plugin, uint32_t* width, uint32_t* height);
  bool (*can_resize)(const Plugin* plugin);
  bool (*get_resize_hints)(const Plugin* plugin, GuiResizeHints* hints);
  // Moves the size to the nearest one the editor can take; changes nothing.
  bool (*adjust_size)(const Plugin* plugin, uint32_t* width, uint32_t* height);
  bool (*set_size)(const Plugin* plugin, uint32_t width, uint32_t height);
  bool (*set_parent)(const Plugin* plugin, const Window* window);
  bool (*set_transient)(const Plugin* plugin, const Window* window);
  void (*suggest_title)(const Plugin* plugin, const char* title);
  bool (*show)(const Plugin* plugin);
  bool (*hide)(const Plugin* plugin);
};

// Every call is [thread-safe].
struct HostGui {
  void (*resize_hints_changed)(const Host* host);
  bool (*request_resize)(const Host* host, uint32_t width, uint32_t height);
  bool (*request_show)(const Host* host);
  bool (*request_hide)(const Host* host);
  void (*closed)(const Host* host, bool was_destroyed);
};

#if defined(__LP64__)
static_assert(sizeof(Window) == 16 && offsetof(Window, x11) == 8);
static_assert(sizeof(GuiResizeHints) == 12 && offsetof(GuiResizeHints, aspect_ratio_width) == 4);
static_assert(sizeof(PluginGui) == 120 && offsetof(PluginGui, set_parent) == 80);
static_assert(sizeof(HostGui) == 40);
#endif

}  // namespace zumbak::clap
