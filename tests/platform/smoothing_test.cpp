// Critically damped smoothing: settles on its target in about its smoothing
// time, never overshoots, and jumps when it has no time to smooth.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/engine/math.h"

namespace lantern {
namespace {

TEST(SmoothDamp, SettlesWithoutOvershootingFromEitherSide) {
  for (float from : {-10.0f, 10.0f}) {
    float v = 0, x = from;
    bool crossed = false;
    for (int i = 0; i < 300; ++i) {
      x = smooth_damp(x, 0, v, 1.0f, 1.0f / 60);
      crossed |= (from < 0 ? x > 0 : x < 0);
    }
    EXPECT_FALSE(crossed) << from;
    EXPECT_NEAR(x, 0, 1e-2) << from;
  }
  // After one smoothing time most of the way is covered, not all of it.
  float v = 0, x = 10;
  for (int i = 0; i < 60; ++i) x = smooth_damp(x, 0, v, 1.0f, 1.0f / 60);
  EXPECT_GT(x, 0.1f);
  EXPECT_LT(x, 6.0f);
}

TEST(SmoothDamp, NoSmoothingTimeJumpsToTheTarget) {
  for (float t : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    float v = 3;
    EXPECT_EQ(smooth_damp(4.0f, 9.0f, v, t, 0.02f), 9.0f) << t;
    EXPECT_EQ(v, 0) << t;
  }
  Vec2 v;
  EXPECT_EQ(smooth_damp(Vec2(1, 2), Vec2(5, 6), v, 0, 0.02f), Vec2(5, 6));
}

}  // namespace
}  // namespace lantern
