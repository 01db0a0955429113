/*
 * Bends the limb by the law of cosines. solve() measures both bones from the current world
 * positions, turns the root so that the mid joint lies where the tip can meet the goal, then reads
 * mid and tip again and turns the mid bone towards that point. The root has to turn first, since
 * it carries the joints below it.
 */
#include "platform/anim/two_bone_solver.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/game_object.h"

namespace lantern {

LANTERN_REGISTER(TwoBoneSolver) {
  LANTERN_FIELD(root);
  LANTERN_FIELD(mid);
  LANTERN_FIELD(tip);
  LANTERN_FIELD(target);
  LANTERN_FIELD(flip);
}

namespace {

constexpr float kDeg = 180.0f / std::numbers::pi_v<float>;

float heading(Vec2 v) { return std::atan2(v.y, v.x) * kDeg; }

// Turns `o` about z by `degrees` in the world.
void turn(GameObject& o, float degrees) {
  const Vec3 e = o.euler();
  o.set_euler({e.x, e.y, e.z + degrees});
}

}  // namespace

void TwoBoneSolver::solve() {
  if (!root || !mid || !tip || !target) return;
  const Vec2 r = root->position().xy();
  const Vec2 m = mid->position().xy();
  const Vec2 t = tip->position().xy();
  const Vec2 goal = target->position().xy();
  const float upper = distance(r, m), lower = distance(m, t);
  const float reach = distance(r, goal);
  if (!(upper > 0) || !(lower > 0) || !std::isfinite(reach)) return;  // a bone of no length has no direction
  // Beyond reach the limb stretches towards the goal; too near, it folds.
  const float d = std::clamp(reach, std::fabs(upper - lower) + 1e-5f, upper + lower - 1e-5f);
  // Angle at the root between the upper bone and the line to the goal: bones 3 and 4 with d 5 give
  // 18 / 30 = 0.6, about 53 degrees.
  const float cos_root = std::clamp((upper * upper + d * d - lower * lower) / (2 * upper * d), -1.0f, 1.0f);
  const float bend = std::acos(cos_root) * kDeg * (flip ? -1.0f : 1.0f);
  // A goal exactly on the root gives no direction, so the upper bone's present heading is the aim.
  const float aim = reach > 0 ? heading(goal - r) : heading(m - r);
  turn(*root, delta_angle(heading(m - r), aim + bend));
  const Vec2 m2 = mid->position().xy();
  const Vec2 t2 = tip->position().xy();
  const Vec2 wanted = reach > 0 ? r + (goal - r) * (d / reach) : t2;
  turn(*mid, delta_angle(heading(t2 - m2), heading(wanted - m2)));
}

void TwoBoneSolver::late_update() { solve(); }

}  // namespace lantern
