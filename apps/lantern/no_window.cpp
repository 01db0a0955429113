// The `lantern` binary: no window back-end linked in.
#include "window_backend.h"

namespace lantern::cli {
WindowOpener window_opener() { return nullptr; }
}  // namespace lantern::cli
