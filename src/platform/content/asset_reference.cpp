/*
 * Registers the catalogue key as the type's one reflected field.
 */
#include "platform/content/asset_reference.h"

namespace lantern {

LANTERN_REGISTER(AssetReference) { LANTERN_FIELD(key); }

}  // namespace lantern
