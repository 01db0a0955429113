/*
 * Does the matrix, angle, smoothing and noise arithmetic behind the small value types. rotation()
 * and to_euler() both rely on the same Y * X * Z product, so its order must change in both or
 * neither. The stepping functions keep no state: the caller feeds the returned value, and for
 * smooth_damp the velocity, into the next step. Noise depends on its coordinates and a fixed table
 * built at first use.
 */
#include "platform/engine/math.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <numbers>

namespace lantern {

Mat3 Mat3::operator*(const Mat3& o) const {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
  return r;
}

Vec3 Mat3::operator*(Vec3 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Mat3 Mat3::transposed() const {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.m[i][j] = m[j][i];
  return r;
}

static constexpr float kDeg = std::numbers::pi_v<float> / 180.0f;

Mat3 Mat3::rotation(Vec3 e) {
  // Most objects of a 2D scene are unrotated; their basis is asked for often.
  if (e.x == 0 && e.y == 0 && e.z == 0) return Mat3{};
  const float cx = std::cos(e.x * kDeg), sx = std::sin(e.x * kDeg);
  const float cy = std::cos(e.y * kDeg), sy = std::sin(e.y * kDeg);
  const float cz = std::cos(e.z * kDeg), sz = std::sin(e.z * kDeg);
  Mat3 rx, ry, rz;
  rx.m[1][1] = cx; rx.m[1][2] = -sx; rx.m[2][1] = sx; rx.m[2][2] = cx;
  ry.m[0][0] = cy; ry.m[0][2] = sy; ry.m[2][0] = -sy; ry.m[2][2] = cy;
  rz.m[0][0] = cz; rz.m[0][1] = -sz; rz.m[1][0] = sz; rz.m[1][1] = cz;
  // Vectors multiply on the right, so the rightmost factor acts first: (0, 0, 90) turns (1, 0, 0)
  // into (0, 1, 0).
  return ry * rx * rz;
}

Mat3 Mat3::scale(Vec3 s) {
  Mat3 r;
  r.m[0][0] = s.x; r.m[1][1] = s.y; r.m[2][2] = s.z;
  return r;
}

static float wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // An input of -0.0001 becomes 359.9999 above and ends as 0.
  if (r >= 359.9995f) r = 0;  // keep 0 rather than 360 after float noise
  return r;
}

Vec3 Mat3::to_euler() const {
  // Inverse of rotation(): R = Ry * Rx * Rz, so m[1][2] = -sin(x).
  float sx = -m[1][2];
  // Rounding can push the entry slightly past 1, where asin would give NaN.
  sx = sx > 1 ? 1 : (sx < -1 ? -1 : sx);
  // asin answers within -90..90, so an X of 100 comes back as 80 with Y and Z at 180: other
  // angles, same rotation.
  float x = std::asin(sx), y, z;
  if (std::fabs(sx) < 0.99999f) {
    // Both entries carry the factor cos(x), which cancels in atan2; near 90 degrees it vanishes,
    // hence the other branch.
    y = std::atan2(m[0][2], m[2][2]);
    z = std::atan2(m[1][0], m[1][1]);
  } else {  // gimbal lock: fold Y into Z
    y = 0;
    // Only the combined turn is left to read: (90, 30, 50) comes back as (90, 0, 20).
    z = std::atan2(-m[0][1], m[0][0]);
  }
  return {wrap360(x / kDeg), wrap360(y / kDeg), wrap360(z / kDeg)};
}

namespace {
// The exact decay exp(-w dt) of a critically damped spring, by its Pade-like
// polynomial, stable for any step.
float damping(float smooth_time, float dt) {
  const float x = 2.0f / smooth_time * dt;
  return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}
// The negated comparisons also catch NaN; a dt of 0 is no jump and leaves value and velocity
// unchanged.
bool jumps(float smooth_time, float dt) { return !(smooth_time > 0) || !std::isfinite(smooth_time) || !(dt >= 0); }
}  // namespace

// From 0 to 10 at rest, with smooth_time 1 and dt 0.5, e is about 0.368, giving 2.63 and a
// velocity of 7.37.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt) {
  if (jumps(smooth_time, dt)) {
    velocity = 0;
    return target;
  }
  const float omega = 2.0f / smooth_time;
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  const float e = damping(smooth_time, dt);
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // Never step past the target.
  if ((target - current > 0) == (out > target)) {
    out = target;
    velocity = 0;
  }
  return out;
}

// Each axis is damped alone, so one may stop at its target while the other still moves.
Vec2 smooth_damp(Vec2 current, Vec2 target, Vec2& velocity, float smooth_time, float dt) {
  return {smooth_damp(current.x, target.x, velocity.x, smooth_time, dt),
          smooth_damp(current.y, target.y, velocity.y, smooth_time, dt)};
}

float delta_angle(float from, float to) {
  if (!std::isfinite(from) || !std::isfinite(to)) return 0;
  // fmod leaves d within one turn, so a single correction is enough: 350 to 10 gives -340, then
  // 20.
  float d = std::fmod(to - from, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

float move_towards(float current, float target, float max_delta) {
  if (std::fabs(target - current) <= max_delta) return target;
  return current + (target > current ? max_delta : -max_delta);
}

float move_towards_angle(float current, float target, float max_delta) {
  const float d = delta_angle(current, target);
  if (-max_delta < d && d < max_delta) return target;
  // The goal is current + d, not target, so the result can leave 0..360: 350 towards 10 by 15
  // gives 365.
  return move_towards(current, current + d, max_delta);
}

namespace {

// A fixed shuffle of 0..255, doubled so corners need no wrap.
const std::array<std::uint8_t, 512>& permutation() {
  static const std::array<std::uint8_t, 512> table = [] {
    std::array<std::uint8_t, 256> p{};
    for (int i = 0; i < 256; ++i) p[i] = static_cast<std::uint8_t>(i);
    std::uint32_t state = 0x9E3779B9u;
    for (int i = 255; i > 0; --i) {
      state = state * 1664525u + 1013904223u;
      // Low bits of such a generator repeat quickly, so the shift drops them before the modulo.
      std::swap(p[i], p[(state >> 8) % static_cast<std::uint32_t>(i + 1)]);
    }
    std::array<std::uint8_t, 512> out{};
    for (int i = 0; i < 512; ++i) out[i] = p[i & 255];
    return out;
  }();
  return table;
}

// Slope and curvature are zero at 0 and 1, so neighbouring noise cells join without creases.
float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

float gradient(std::uint8_t hash, float x, float y) {
  // Eight directions: the axes and the diagonals.
  switch (hash & 7) {
    case 0: return x + y;
    case 1: return -x + y;
    case 2: return x - y;
    case 3: return -x - y;
    case 4: return x;
    case 5: return -x;
    case 6: return y;
    default: return -y;
  }
}

}  // namespace

float perlin_noise(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const auto& p = permutation();
  // floor, not truncation, keeps dx in the cell below zero: -0.25 gives cell -1, masked to 255,
  // and dx 0.75.
  const float fx = std::floor(x), fy = std::floor(y);
  const int xi = static_cast<int>(static_cast<std::int64_t>(fx) & 255), yi = static_cast<int>(static_cast<std::int64_t>(fy) & 255);
  const float dx = x - fx, dy = y - fy;
  const float u = fade(dx), v = fade(dy);
  // The largest index is 255 + 255 + 1 = 511, the table's last entry.
  const std::uint8_t aa = p[p[xi] + yi], ab = p[p[xi] + yi + 1], ba = p[p[xi + 1] + yi], bb = p[p[xi + 1] + yi + 1];
  const float bottom = gradient(aa, dx, dy) + u * (gradient(ba, dx - 1, dy) - gradient(aa, dx, dy));
  const float top = gradient(ab, dx, dy - 1) + u * (gradient(bb, dx - 1, dy - 1) - gradient(ab, dx, dy - 1));
  // At whole coordinates the offsets and weights are 0, so n is 0 and the result 0.5.
  const float n = bottom + v * (top - bottom);  // within about -1..1
  return std::clamp((n + 1) * 0.5f, 0.0f, 1.0f);
}

}  // namespace lantern
