#pragma once
// A quick hash of short texts (the game's object keys and states), for the
// save records' tables and the save writer's sharing table; unseeded, as the
// standard library's is.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace lantern::saves {

inline std::uint64_t mix_bits(std::uint64_t h) {
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ull;
  return h ^ (h >> 29);
}

// A word at a time; the last 0-7 bytes in at most two loads of fixed size.
inline std::uint64_t text_hash(const char* p, std::size_t n) {
  std::uint64_t h = 0x9e3779b97f4a7c15ull ^ n;
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    h = mix_bits(h ^ w);
  }
  std::uint64_t w = 0;
  if (n >= 4) {
    std::uint32_t lo, hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    w = lo | static_cast<std::uint64_t>(hi) << 32;
  } else if (n > 0) {
    w = static_cast<std::uint8_t>(p[0]) | static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[n / 2])) << 8 |
        static_cast<std::uint64_t>(static_cast<std::uint8_t>(p[n - 1])) << 16;
  }
  return mix_bits(h ^ w);
}
inline std::uint64_t text_hash(std::string_view s) { return text_hash(s.data(), s.size()); }

}  // namespace lantern::saves
