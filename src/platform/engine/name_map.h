#pragma once
// Maps keyed by name that are looked up with a string_view, so a lookup
// builds no string.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lantern {

struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class V>
using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

}  // namespace lantern
