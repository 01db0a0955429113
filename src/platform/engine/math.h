#pragma once
// Small value types shared by the engine and the game.
#include <cmath>

namespace lantern {

// A flag that can sit in a designer list (std::vector<bool> packs its bits,
// so its elements have no address for content to fill).
struct Flag {
  bool value = false;
  constexpr Flag() = default;
  constexpr Flag(bool v) : value(v) {}
  constexpr operator bool() const { return value; }
};

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vec2&) const = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vec3(Vec2 v) : x(v.x), y(v.y), z(0) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr Vec2 xy() const { return {x, y}; }
  float length() const { return std::sqrt(x * x + y * y + z * z); }
};

// Critically damped smoothing towards `target`: reaches it in about
// `smooth_time` seconds without overshooting; `velocity` carries over between
// calls. A smoothing time of 0 or less (or not finite) jumps to the target.
float smooth_damp(float current, float target, float& velocity, float smooth_time, float dt);
Vec2 smooth_damp(Vec2 current, Vec2 target, Vec2& velocity, float smooth_time, float dt);

inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
inline float distance(Vec2 a, Vec2 b) { return (a - b).length(); }

// Angles in degrees. The shortest turn from `from` to `to`, in -180..180.
float delta_angle(float from, float to);
// `current` moved by at most `max_delta` towards `target`, never past it.
float move_towards(float current, float target, float max_delta);
// The same along the shortest turn; lands on `target` itself.
float move_towards_angle(float current, float target, float max_delta);

// Smooth 2D gradient noise in 0..1, the same for the same point in every run.
float perlin_noise(float x, float y);

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
};

// Row-major 3x3 matrix; rotations and scale of the transform hierarchy.
struct Mat3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Mat3 operator*(const Mat3& o) const;
  Vec3 operator*(Vec3 v) const;
  Mat3 transposed() const;
  // Euler angles in degrees, applied Z first, then X, then Y.
  static Mat3 rotation(Vec3 euler_degrees);
  static Mat3 scale(Vec3 s);
  Vec3 to_euler() const;  // for pure rotations
};

}  // namespace lantern
