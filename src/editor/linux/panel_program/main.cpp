// zumbak-panel: the panel's web views in a process of their own, one
// process for every editor of the plug-in's module in the host's process.
// Started by the plug-in (see panel_process.h) with its end of the socket as
// descriptor 3 and, as arguments: the host's process id, the scheme, the
// start address, how long a closed editor's page is kept (milliseconds) and
// how long the program stays once it has no page at all (milliseconds). It
// speaks the protocol of panel_protocol.h: each Open shows a page in the
// host's window it names, each Close keeps that page hidden for the next
// Open of the same key. All pages share one web context (and so one network
// process), one set of settings and one web process: each new view is made
// related to a live view of another page, open or kept; with none left, it
// starts a web process afresh.
//
// It runs GTK's main loop until the plug-in asks it to quit or goes away
// (the socket's end, the parent-death signal, or a host that had already
// gone before this program could ask for that signal), or until it has had
// no page for the linger time: it then says Leaving and ends a second later
// unless an Open comes first (the plug-in starts its next editor on a new
// program once it has read Leaving).

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/linux/panel_program/panel_window.h"
#include "editor/linux/panel_program/plugin_socket.h"
#include "editor/linux/panel_protocol.h"

namespace zumbak::panel_program {
namespace {

namespace pp = panel_protocol;

constexpr int kPluginSocket = 3;

// How long the program waits after saying Leaving for an Open already on
// its way.
constexpr guint kLeaveMs = 1000;

struct Arguments {
  pid_t host = 0;
  std::string scheme;
  std::string start_address;
  guint keep_ms = 0;
  guint linger_ms = 0;
};

std::optional<unsigned long> number(const char* text) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (end == text || *end != '\0') return std::nullopt;
  return value;
}

std::optional<Arguments> read_arguments(int argc, char** argv) {
  if (argc != 6) return std::nullopt;
  const auto host = number(argv[1]);
  const auto keep = number(argv[4]);
  const auto linger = number(argv[5]);
  if (!host || !keep || !linger || *keep > 3'600'000 || *linger > 3'600'000) return std::nullopt;
  Arguments a;
  a.host = static_cast<pid_t>(*host);
  a.scheme = argv[2];
  a.start_address = argv[3];
  a.keep_ms = static_cast<guint>(*keep);
  a.linger_ms = static_cast<guint>(*linger);
  return a;
}

class Session;

// A kept page's timer names it by its key.
struct KeepTimer {
  Session* session;
  uint32_t key;
};

class Session {
 public:
  explicit Session(Arguments arguments) : arguments_(std::move(arguments)) {}
  ~Session() {
    for (guint* source : {&linger_, &leave_, &sweep_}) {
      if (*source != 0) g_source_remove(*source);
    }
    for (auto& [key, kept] : kept_) {
      if (kept.timer != 0) g_source_remove(kept.timer);
    }
    for (auto& [id, page] : open_) page->closing();
    for (auto& [key, kept] : kept_) kept.page->closing();
    open_.clear();
    kept_.clear();
    doomed_.clear();
    if (settings_ != nullptr) g_object_unref(settings_);
    if (context_ != nullptr) g_object_unref(context_);
  }

  PluginSocket& plugin() { return plugin_; }

  // False when the program should end.
  bool handle(const pp::Frame& frame) {
    const std::optional<pp::Decoded> decoded = pp::decode(frame);
    if (!greeted_) {
      const auto* hello = decoded ? std::get_if<pp::Hello>(&*decoded) : nullptr;
      if (hello == nullptr || hello->version != pp::kVersion) {
        plugin_.send_failed(pp::kNoView, "the panel program speaks protocol version " +
                                             std::to_string(pp::kVersion));
        return false;
      }
      greeted_ = true;
      return true;
    }
    if (!decoded) return true;
    if (std::holds_alternative<pp::Quit>(*decoded)) return false;
    if (const auto* open = std::get_if<pp::Open>(&*decoded)) {
      open_view(*open);
    } else if (const auto* close = std::get_if<pp::Close>(&*decoded)) {
      close_view(close->view);
    } else if (const auto* response = std::get_if<pp::Response>(&*decoded)) {
      if (PanelWindow* page = page_of_view(response->view)) page->respond(*response);
    } else if (const auto* resize = std::get_if<pp::Resize>(&*decoded)) {
      if (PanelWindow* page = page_of_view(resize->view))
        page->resize(resize->width, resize->height);
    } else if (const auto* scale = std::get_if<pp::Scale>(&*decoded)) {
      if (PanelWindow* page = page_of_view(scale->view)) {
        page->set_scale(pp::scale_of(scale->thousandths));
      }
    } else if (const auto* visible = std::get_if<pp::Visible>(&*decoded)) {
      if (PanelWindow* page = page_of_view(visible->view)) page->set_host_visible(visible->visible);
    } else if (const auto* block = std::get_if<pp::StateBlock>(&*decoded)) {
      // Its descriptor came with its bytes: taken here whatever becomes of it.
      const int fd = plugin_.take_descriptor();
      if (PanelWindow* page = page_of_view(block->view)) {
        page->take_state_block(fd);
      } else if (fd >= 0) {
        ::close(fd);
      }
    }
    return true;
  }

  // Before the first Open: nothing to keep, so the linger starts now.
  void start() { check_idle(); }

 private:
  struct Kept {
    std::unique_ptr<PanelWindow> page;
    guint timer = 0;
  };

  // The web context every page shares; its scheme's requests go to the
  // page they come from.
  WebKitWebContext* context() {
    if (context_ == nullptr) {
      // Nothing of the page is kept on disk.
      context_ = webkit_web_context_new_ephemeral();
      // The page extension that reads the state block; without it the page
      // asks for its state through the scheme.
      const std::string extensions = page_extensions_folder();
      if (!extensions.empty()) {
        webkit_web_context_set_web_extensions_directory(context_, extensions.c_str());
      }
      webkit_web_context_register_uri_scheme(context_, arguments_.scheme.c_str(), on_scheme_request,
                                             this, nullptr);
    }
    return context_;
  }

  // The settings every page is made with, so that pages in one web process
  // agree on them.
  WebKitSettings* settings() {
    if (settings_ == nullptr) {
      settings_ = webkit_settings_new();
      // Software compositing costs far less CPU than GL emulated in software.
      webkit_settings_set_hardware_acceleration_policy(settings_,
                                                       WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    return settings_;
  }

  // A live view of any page, open or kept, whose web process a new page
  // joins; null when there is none.
  WebKitWebView* any_live_view() {
    for (auto& [id, page] : open_) {
      if (WebKitWebView* view = page->web_view()) return view;
    }
    for (auto& [key, kept] : kept_) {
      if (WebKitWebView* view = kept.page->web_view()) return view;
    }
    return nullptr;
  }

  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<Session*>(data);
    WebKitWebView* from = webkit_uri_scheme_request_get_web_view(request);
    for (auto& [id, page] : self->open_) {
      if (page->web_view() == from) return page->request(request);
    }
    for (auto& [key, kept] : self->kept_) {
      if (kept.page->web_view() == from) return kept.page->request(request);
    }
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "no editor");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }

  PanelWindow* page_of_view(uint32_t view) {
    const auto found = open_.find(view);
    return found != open_.end() ? found->second.get() : nullptr;
  }

  void open_view(const pp::Open& open) {
    if (open.view == pp::kNoView || open_.count(open.view) != 0) return;
    busy();
    std::unique_ptr<PanelWindow> page = take_kept(open.key);
    if (page == nullptr || page->web_view() == nullptr) {
      page = std::make_unique<PanelWindow>(
          plugin_, open.key, [this](PanelWindow& p, const char* reason) { ended(p, reason); });
      WebKitWebContext* shared = context();
      const std::string why =
          page->build(shared, settings(), any_live_view(), arguments_.start_address);
      if (!why.empty()) {
        plugin_.send_failed(open.view, why);
        return check_idle();
      }
    }
    Placement placement;
    placement.view = open.view;
    placement.parent = static_cast<unsigned long>(open.parent);
    placement.width = open.width;
    placement.height = open.height;
    placement.scale = pp::scale_of(open.thousandths);
    placement.visible = open.visible;
    const std::string why = open.parent == static_cast<unsigned long>(open.parent)
                                ? page->attach(placement)
                                : std::string("the parent is not an X11 window of this display");
    if (!why.empty()) {
      plugin_.send_failed(open.view, why);
      page->detach();
      return keep(std::move(page));
    }
    open_[open.view] = std::move(page);
  }

  void close_view(uint32_t view) {
    auto found = open_.find(view);
    if (found == open_.end()) return;
    std::unique_ptr<PanelWindow> page = std::move(found->second);
    open_.erase(found);
    page->detach();
    keep(std::move(page));
  }

  std::unique_ptr<PanelWindow> take_kept(uint32_t key) {
    auto found = kept_.find(key);
    if (found == kept_.end()) return nullptr;
    if (found->second.timer != 0) g_source_remove(found->second.timer);
    std::unique_ptr<PanelWindow> page = std::move(found->second.page);
    kept_.erase(found);
    return page;
  }

  void keep(std::unique_ptr<PanelWindow> page) {
    const uint32_t key = page->key();
    take_kept(key);  // an older page of the same key goes
    if (arguments_.keep_ms > 0 && page->web_view() != nullptr) {
      Kept& kept = kept_[key];
      kept.page = std::move(page);
      kept.timer = g_timeout_add_full(G_PRIORITY_DEFAULT, arguments_.keep_ms, on_keep_expired,
                                      new KeepTimer{this, key},
                                      [](gpointer t) { delete static_cast<KeepTimer*>(t); });
    }
    check_idle();
  }

  static gboolean on_keep_expired(gpointer data) {
    const auto* timer = static_cast<KeepTimer*>(data);
    Session& self = *timer->session;
    auto found = self.kept_.find(timer->key);
    if (found != self.kept_.end()) {
      found->second.timer = 0;  // this source ends with the return
      self.kept_.erase(found);
    }
    self.check_idle();
    return G_SOURCE_REMOVE;
  }

  // WebKit's web process under a page ended: the editor showing it fails,
  // a kept page goes. The page is released outside its own signal.
  void ended(PanelWindow& page, const char* reason) {
    for (auto entry = open_.begin(); entry != open_.end(); ++entry) {
      if (entry->second.get() != &page) continue;
      plugin_.send_failed(entry->first, reason);
      doomed_.push_back(std::move(entry->second));
      open_.erase(entry);
      break;
    }
    for (auto entry = kept_.begin(); entry != kept_.end(); ++entry) {
      if (entry->second.page.get() != &page) continue;
      if (entry->second.timer != 0) g_source_remove(entry->second.timer);
      doomed_.push_back(std::move(entry->second.page));
      kept_.erase(entry);
      break;
    }
    if (sweep_ == 0) sweep_ = g_idle_add(on_sweep, this);
  }

  static gboolean on_sweep(gpointer data) {
    auto* self = static_cast<Session*>(data);
    self->sweep_ = 0;
    self->doomed_.clear();
    self->check_idle();
    return G_SOURCE_REMOVE;
  }

  // An Open arrived: no lingering, and no leaving once Leaving was said.
  void busy() {
    if (linger_ != 0) g_source_remove(linger_);
    linger_ = 0;
    if (leaving_) staying_ = true;
    if (leave_ != 0) g_source_remove(leave_);
    leave_ = 0;
  }

  void check_idle() {
    if (!open_.empty() || !kept_.empty() || linger_ != 0 || leaving_) return;
    linger_ = g_timeout_add(arguments_.linger_ms, on_linger, this);
  }

  static gboolean on_linger(gpointer data) {
    auto* self = static_cast<Session*>(data);
    self->linger_ = 0;
    if (!self->open_.empty() || !self->kept_.empty()) return G_SOURCE_REMOVE;
    self->leaving_ = true;
    if (!self->plugin_.send_leaving()) {
      gtk_main_quit();
      return G_SOURCE_REMOVE;
    }
    self->leave_ = g_timeout_add(kLeaveMs, on_leave, self);
    return G_SOURCE_REMOVE;
  }

  static gboolean on_leave(gpointer data) {
    auto* self = static_cast<Session*>(data);
    self->leave_ = 0;
    if (!self->staying_ && self->open_.empty()) gtk_main_quit();
    return G_SOURCE_REMOVE;
  }

  PluginSocket plugin_{kPluginSocket};
  Arguments arguments_;
  WebKitWebContext* context_ = nullptr;
  WebKitSettings* settings_ = nullptr;
  std::map<uint32_t, std::unique_ptr<PanelWindow>> open_;  // by view
  std::map<uint32_t, Kept> kept_;                          // by key
  std::vector<std::unique_ptr<PanelWindow>> doomed_;
  guint linger_ = 0;
  guint leave_ = 0;
  guint sweep_ = 0;
  bool greeted_ = false;
  bool leaving_ = false;  // Leaving was said
  bool staying_ = false;  // and an Open came after it
};

gboolean on_plugin_readable(gint, GIOCondition, gpointer data) {
  auto* session = static_cast<Session*>(data);
  bool going_on = session->plugin().read_available();
  while (going_on) {
    const std::optional<pp::Frame> frame = session->plugin().next();
    if (!frame) break;
    going_on = session->handle(*frame);
  }
  // The source stays until the loop has ended, which removes it.
  if (!going_on) gtk_main_quit();
  return G_SOURCE_CONTINUE;
}

int run(const Arguments& arguments) {
  auto session = std::make_unique<Session>(arguments);
  if (!session->plugin().send_hello()) return 1;
  // GDK would otherwise pick Wayland where the host's window is X11.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    session->plugin().send_failed(pp::kNoView, std::string("cannot open the X11 display ") +
                                                   (display != nullptr ? display : ""));
    return 1;
  }
  // GDK ends the process on an X error nobody trapped; the host may
  // destroy its window at any moment, so every error is trapped.
  gdk_x11_display_error_trap_push(gdk_display_get_default());
  const guint watch =
      g_unix_fd_add(kPluginSocket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                    on_plugin_readable, session.get());
  session->start();
  gtk_main();
  g_source_remove(watch);
  session.reset();
  return 0;
}

}  // namespace
}  // namespace zumbak::panel_program

int main(int argc, char** argv) {
  using namespace zumbak::panel_program;
  const std::optional<Arguments> arguments = read_arguments(argc, argv);
  if (!arguments) return 2;
  // The parent-death signal follows the host's thread that started this
  // program (its main thread, where editors open); the socket's end is what
  // ends the program in every other case.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != arguments->host) return 0;
  return run(*arguments);
}
