#include "editor/linux/gtk_api.h"

#include <dlfcn.h>

#include <mutex>

namespace zumbak::linux_view {

namespace {

// WebKitGTK brings GTK 3, GDK, GLib, libsoup, JavaScriptCore and Xlib in as
// its own dependencies; lookups through its handle search all of them. It
// is loaded locally so that none of its symbols can stand in for the host's.
constexpr char kLibrary[] = "libwebkit2gtk-4.1.so.0";

// Once GTK holds pointers to our callbacks (signal handlers, the scheme
// handler's destroy notification), unloading this module would leave them
// dangling; a host may unload a plug-in whenever it likes, so the module
// stays loaded from the first editor on.
void keep_this_module_loaded() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&keep_this_module_loaded), &info) != 0 &&
      info.dli_fname != nullptr) {
    dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  }
}

GtkApiResult load() {
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (library == nullptr) {
    const char* why = dlerror();
    return std::string("cannot load ") + kLibrary + ": " + (why != nullptr ? why : "unknown");
  }
  static GtkApi api;
#define ZUMBAK_GTK_LOOKUP(name)                                           \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, #name)); \
  if (api.name == nullptr) return std::string("missing function " #name);
  ZUMBAK_GTK_FUNCTIONS(ZUMBAK_GTK_LOOKUP)
#undef ZUMBAK_GTK_LOOKUP
  keep_this_module_loaded();
  return &api;
}

}  // namespace

GtkApiResult load_gtk_api() {
  static std::once_flag once;
  static GtkApiResult result;
  std::call_once(once, [] { result = load(); });
  return result;
}

}  // namespace zumbak::linux_view
