#include "platform/engine/asset.h"

namespace lantern {
LANTERN_REGISTER(Asset) {}
}  // namespace lantern
