#pragma once
// A progress record as a JSON document, for people and tools:
//   {"LastScene":N,"PlayerProgress":{"Inventory":[...],"LastPoint":"...",
//    "LastSide":"...","Animator":"..."},
//    "ScenesProgress":[{"SceneIndex":N,"ObjectStates":{"key":"value",...}},...]}
// Map entries keep their stored order; null stands where the record holds none.
#include <memory>
#include <string>
#include <string_view>

#include "saves/save_data.h"

namespace lantern::save_json {

std::string dump(const GameProgressData& g, int indent = -1);

// The record the document describes, or null with `error` naming the place
// and the fault. Members left out take the values of a fresh record.
std::shared_ptr<GameProgressData> parse(std::string_view json, std::string* error);

}  // namespace lantern::save_json
