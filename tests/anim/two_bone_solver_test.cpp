// The two-bone limb: reaching, stretching out of reach, bending either way,
// and standing still while switched off.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/two_bone_solver.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

using namespace lantern;

namespace {

// A straight arm along x with two bones of length 1, so it reaches 2 at most. The goal has no
// parent, so turning the bones does not move it.
struct Limb : ::testing::Test {
  World w;
  GameObject *root = nullptr, *mid = nullptr, *tip = nullptr, *goal = nullptr;
  TwoBoneSolver* solver = nullptr;

  void SetUp() override {
    root = w.create_object("Shoulder");
    mid = w.create_object("Elbow");
    mid->set_parent(root, false);
    mid->set_local_position({1, 0, 0});
    tip = w.create_object("Hand");
    tip->set_parent(mid, false);
    tip->set_local_position({1, 0, 0});
    goal = w.create_object("Cup");
    solver = root->add_component<TwoBoneSolver>();
    solver->root.reset(root);
    solver->mid.reset(mid);
    solver->tip.reset(tip);
    solver->target.reset(goal);
  }
};

TEST_F(Limb, TheTipReachesWhatIsInReachAndPointsAtWhatIsNot) {
  struct Case {
    Vec2 goal, tip;
  };
  // The first three goals lie within 2 of the shoulder and are met; (5, 0) and (0, -3) lie beyond,
  // so the tip stops at distance 2 in their direction.
  for (const Case c : {Case{{1, 1}, {1, 1}}, Case{{0, 1.5f}, {0, 1.5f}}, Case{{-1.2f, -0.4f}, {-1.2f, -0.4f}},
                       Case{{5, 0}, {2, 0}}, Case{{0, -3}, {0, -2}}}) {
    goal->set_position({c.goal.x, c.goal.y, 0});
    for (int i = 0; i < 2; ++i) w.step();  // once more from where it stands: the same pose
    EXPECT_LT(distance(tip->position().xy(), c.tip), 1e-3f) << c.goal.x << "," << c.goal.y;
    EXPECT_NEAR(distance(root->position().xy(), mid->position().xy()), 1.0f, 1e-4f);  // bones keep their length
  }
}

TEST_F(Limb, FlipBendsTheElbowTheOtherWayAndOffLeavesTheBones) {
  goal->set_position({1, 1, 0});
  w.step();
  const Vec3 elbow = mid->position();
  solver->flip = true;
  w.step();
  EXPECT_LT(distance(tip->position().xy(), Vec2{1, 1}), 1e-3f);
  // For a goal at (1, 1) the elbow can only be at (1, 0) or (0, 1), which are 1.41 apart.
  EXPECT_GT(distance(mid->position(), elbow), 0.5f);  // the mirrored elbow

  solver->set_enabled(false);
  const Vec3 held_tip = tip->position();
  // Moved to the opposite side, so a solver still running would turn the arm and fail the exact
  // comparison.
  goal->set_position({-1, -1, 0});
  w.step();
  EXPECT_EQ(tip->position(), held_tip);
}

TEST_F(Limb, AGoalOnTheShoulderOrABoneOfNoLengthChangesNothingBadly) {
  // A goal at distance 0 gives no direction to point in, so only finite numbers are asked for, not
  // a certain pose.
  goal->set_position({0, 0, 0});
  w.step();
  EXPECT_TRUE(std::isfinite(tip->position().x) && std::isfinite(tip->position().y));
  // Puts the tip on the elbow. With a second bone of length 0, mid's angles must stay exactly as
  // they were.
  tip->set_local_position({0, 0, 0});
  const Vec3 before = mid->euler();
  goal->set_position({1, 1, 0});
  w.step();
  EXPECT_EQ(mid->euler(), before);
}

}  // namespace
