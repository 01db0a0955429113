#include "platform/content/asset_reference.h"

namespace lantern {

LANTERN_REGISTER(AssetReference) { t.field("key", &AssetReference::key); }

}  // namespace lantern
