#include "platform/engine/random.h"

#include <random>

namespace lantern::random {

static std::mt19937_64& engine() {
  static std::mt19937_64 e(0x1a57e2u);
  return e;
}

void seed(std::uint64_t s) { engine().seed(s); }

int range(int min, int max_exclusive) {
  if (max_exclusive <= min) return min;
  return std::uniform_int_distribution<int>(min, max_exclusive - 1)(engine());
}

float range(float min, float max) {
  if (max <= min) return min;
  return min + (max - min) * value();
}

float value() {
  // 24 random bits cover every float step in [0, 1], both ends included.
  return static_cast<float>(engine()() >> 40) / static_cast<float>((1u << 24) - 1);
}

}  // namespace lantern::random
