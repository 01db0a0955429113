#pragma once
// The game's random numbers: one generator per world, seeded by
// `lantern play --seed` so that headless runs repeat exactly.
#include <cstdint>
#include <memory>

namespace lantern {

class Random {
 public:
  Random();
  ~Random();
  Random(const Random&) = delete;
  Random& operator=(const Random&) = delete;

  void seed(std::uint64_t s);
  // Whole numbers from min up to but not including max (min when max <= min).
  int range(int min, int max_exclusive);
  // Numbers from min to max, both included.
  float range(float min, float max);
  float value();  // 0 to 1, both included

 private:
  struct Engine;  // keeps <random> out of every file that sees a world
  std::unique_ptr<Engine> engine_;
};

}  // namespace lantern
