#pragma once
// A value over time given by keys (volume fades, keyed animation values).
// Between two keys the value is interpolated linearly, or held with constant
// keys; before the first and after the last key it stays at that key.
#include <vector>

#include "platform/engine/reflect.h"

namespace lantern {

struct CurveKey {
  LANTERN_STRUCT(CurveKey)
  float time = 0;
  float value = 0;
  bool constant = false;  // hold this value until the next key instead of blending
};

struct Curve {
  LANTERN_STRUCT(Curve)
  std::vector<CurveKey> keys;

  Curve() = default;
  Curve(std::vector<CurveKey> k) : keys(std::move(k)) { sort(); }
  static Curve linear(float t0, float v0, float t1, float v1) { return Curve({{t0, v0}, {t1, v1}}); }

  float evaluate(float t) const;
  // Time of the last key (a fade's length); 0 without keys.
  float duration() const { return keys.empty() ? 0.0f : keys.back().time; }
  // Adds a key, keeping keys ordered by time; returns its index.
  int add_key(float time, float value);
  void remove_key(int index);
  int length() const { return static_cast<int>(keys.size()); }
  void sort();
};

}  // namespace lantern
