// Arbitrary bytes from the panel program, as the plug-in's end of the socket
// reads them: after a proper Hello or instead of one, with the program
// hanging up afterwards or not. Whatever arrives: nothing crashes, a path or
// text handed on stays within the protocol's bound, the failure handler is
// called at most once and nothing is handed on after it, and a dropped
// view's descriptor is never readable.

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/linux/panel_host.h"
#include "editor/linux/panel_view.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "panel connection property broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zumbak;
  namespace pp = panel_protocol;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  int failures = 0;
  auto handed_on = [&](std::string_view text) {
    if (failures != 0) fail("handed on after the failure");
    if (text.size() > pp::kMaxBodyToPlugin) fail("a text past the bound");
  };
  WebViewSettings settings;
  settings.scheme_handler = [&](std::string_view path) {
    handed_on(path);
    return SchemeResponse{"text/plain", std::string(path)};
  };
  settings.message_handler = handed_on;
  settings.failure_handler = [&](std::string_view) { ++failures; };
  {
    linux_view::PanelHost host;
    WebViewResult made = host.open({ParentWindow::Kind::X11, 1}, settings, [&](const auto&) {
      return linux_view::ProgramStart(linux_view::StartedProgram{ends[0], 0});
    });
    auto* view = std::get_if<std::unique_ptr<WebView>>(&made);
    if (view == nullptr) fail("no view");
    std::string stream;
    if (mode & 1) pp::put_hello(stream);
    stream.append(bytes);
    send(ends[1], stream.data(), stream.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (mode & 2) close(ends[1]);
    for (int i = 0; i < 3; ++i) (*view)->pump();
    if (failures > 1) fail("more than one failure");
    if (failures == 1) {
      pollfd watched{(*view)->pump_fd(), POLLIN, 0};
      if (poll(&watched, 1, 0) != 0) fail("a failed view's descriptor is readable");
    }
  }
  if (!(mode & 2)) close(ends[1]);
  return 0;
}
