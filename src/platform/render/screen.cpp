/*
 * Holds the one shared screen, built on the first call.
 */
#include "platform/render/screen.h"

namespace lantern {
Screen& Screen::main() {
  static Screen s;
  return s;
}
}  // namespace lantern
