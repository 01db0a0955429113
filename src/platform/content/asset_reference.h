#pragma once
// A designer's reference to an addressable asset: its catalogue key.
#include <string>

#include "platform/engine/reflect.h"

namespace lantern {

struct AssetReference {
  LANTERN_STRUCT(AssetReference)
  std::string key;  // empty: no asset

  bool RuntimeKeyIsValid() const { return !key.empty(); }
  bool operator==(const AssetReference&) const = default;
};

}  // namespace lantern
