/*
 * Samples one pixel, placed for the 960 x 540 panel; a lit lamp gives false.
 */
#include "editor_e2e/panel_drawn.h"

#include "editor_e2e/panel_probes.h"
#include "editor_e2e/x_parent.h"

namespace zumbak::testing {

bool panel_drawn(XParent& window) {
  return lamp_of(window.pixel(kStep16Lamp.x, kStep16Lamp.y)) == Lamp::Dark;
}

}  // namespace zumbak::testing
