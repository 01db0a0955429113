/*
 * Draws all numbers from one 64-bit Mersenne Twister with a fixed starting seed, so equal seeds
 * and equal call order repeat the results.
 */
#include "platform/engine/random.h"

#include <random>

namespace lantern {

struct Random::Engine {
  std::mt19937_64 bits{0x1a57e2u};
};

Random::Random() : engine_(std::make_unique<Engine>()) {}
Random::~Random() = default;

void Random::seed(std::uint64_t s) { engine_->bits.seed(s); }

int Random::range(int min, int max_exclusive) {
  // Returns without drawing, so the sequence does not advance.
  if (max_exclusive <= min) return min;
  // The distribution includes both ends, hence the - 1.
  return std::uniform_int_distribution<int>(min, max_exclusive - 1)(engine_->bits);
}

float Random::range(float min, float max) {
  if (max <= min) return min;
  return min + (max - min) * value();
}

float Random::value() {
  // 24 random bits cover every float step in [0, 1], both ends included.
  return static_cast<float>(engine_->bits() >> 40) / static_cast<float>((1u << 24) - 1);
}

}  // namespace lantern
