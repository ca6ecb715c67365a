#pragma once
// Whether the panel shows in another program's window: its step lamp 16 is
// dark (the default pattern), for hosts that include Xlib before GoogleTest
// could be (Xlib's macro None breaks GoogleTest's headers).

namespace zumbak::testing {

class XParent;
bool panel_drawn(XParent& window);

}  // namespace zumbak::testing
