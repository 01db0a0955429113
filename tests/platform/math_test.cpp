// Angle helpers, the transform's axes and the gradient noise.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/world.h"

using namespace lantern;

// The tests compare results with small hand-worked cases, or, for the noise, with properties that
// must hold along a whole line of samples. Tolerances are used where floats round, and exact
// equality where an edge case has one fixed answer, such as 0 for a NaN angle.
TEST(Angles, ShortestTurnAndStepsThatNeverOvershoot) {
  struct Turn {
    float from, to, delta;
  };
  for (const Turn t : {Turn{10, 30, 20}, Turn{350, 10, 20}, Turn{10, 350, -20}, Turn{0, 180, 180}, Turn{-720, 90, 90},
                       Turn{170, -170, 20}}) {
    EXPECT_NEAR(delta_angle(t.from, t.to), t.delta, 1e-4f) << t.from << " -> " << t.to;
  }
  EXPECT_EQ(delta_angle(std::numeric_limits<float>::quiet_NaN(), 3), 0.0f);

  struct Step {
    float current, target, max, expect;
  };
  for (const Step s : {Step{0, 10, 3, 3}, Step{0, 10, 30, 10}, Step{10, 0, 3, 7}, Step{5, 5, 1, 5}}) {
    EXPECT_FLOAT_EQ(move_towards(s.current, s.target, s.max), s.expect) << s.current << " -> " << s.target;
  }
  // Across the wrap the short way, and the last step lands on the target itself.
  EXPECT_NEAR(move_towards_angle(350, 20, 15), 365, 1e-4f);
  // The short way from 350 to 20 is +30. A step of 15 gives 365, not wrapped to 5, while a step of
  // 40 covers the whole turn and returns 20 as passed in, not 380.
  EXPECT_FLOAT_EQ(move_towards_angle(350, 20, 40), 20);
}

TEST(Transform, UpAndRightFollowRotationNotScale) {
  World w;
  GameObject* parent = w.create_object("Arm");
  parent->set_euler({0, 0, 90});
  parent->set_local_scale({3, 0.5f, 1});
  GameObject* child = w.create_object("Segment");
  child->set_parent(parent, false);
  child->set_local_euler({0, 0, 90});
  const auto near = [](Vec3 a, Vec3 b) { return distance(a, b) < 1e-5f; };
  EXPECT_TRUE(near(parent->right(), {0, 1, 0}));
  EXPECT_TRUE(near(parent->up(), {-1, 0, 0}));
  EXPECT_TRUE(near(child->right(), {-1, 0, 0}));  // turned twice
  EXPECT_TRUE(near(child->up(), {0, -1, 0}));
  // Uneven scale left the axes at unit length above, but a zero scale on the parent gives the
  // child a zero vector, not NaN.
  parent->set_local_scale({0, 0, 0});
  EXPECT_EQ(child->up(), (Vec3{0, 0, 0}));
}

TEST(Noise, SmoothBoundedAndTheSameEveryRun) {
  std::set<int> buckets;
  // Sampled at i = 0, so the first comparison in the loop also spans one 0.01 step.
  float last = perlin_noise(0.05f, 7.3f);
  for (int i = 1; i < 2000; ++i) {
    const float x = 0.05f + i * 0.01f;
    const float n = perlin_noise(x, 7.3f);
    ASSERT_GE(n, 0.0f);
    ASSERT_LE(n, 1.0f);
    EXPECT_LT(std::fabs(n - last), 0.05f) << x;  // no jumps between near points
    EXPECT_EQ(n, perlin_noise(x, 7.3f));
    buckets.insert(static_cast<int>(n * 10));
    last = n;
  }
  EXPECT_GE(buckets.size(), 5u);  // it wanders, not a constant
  // Swapping the coordinates must change the value, so the two inputs are not interchangeable.
  EXPECT_NE(perlin_noise(1.5f, 2.5f), perlin_noise(2.5f, 1.5f));
  EXPECT_EQ(perlin_noise(std::numeric_limits<float>::infinity(), 0), 0.5f);
}
