#pragma once
// Integer options in the settings store, read defensively: a key holding
// another kind counts as absent (with a warning) rather than as 0.
#include <optional>
#include <string_view>

namespace lantern {

class World;

std::optional<int> stored_int(World& w, std::string_view key);
// Sets and writes the store at once, so the option survives a crash.
void store_int(World& w, std::string_view key, int value);

}  // namespace lantern
