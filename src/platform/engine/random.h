#pragma once
// The game's random numbers: one generator, seeded by `lantern play --seed`
// so that headless runs repeat exactly.
#include <cstdint>

namespace lantern::random {

void seed(std::uint64_t s);
// Whole numbers from min up to but not including max (min when max <= min).
int range(int min, int max_exclusive);
// Numbers from min to max, both included.
float range(float min, float max);
float value();  // 0 to 1, both included

}  // namespace lantern::random
