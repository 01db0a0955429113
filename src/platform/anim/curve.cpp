/*
 * Evaluates and edits a value over time. The searches rely on keys being ordered by time: the list
 * constructor and add_key keep that order, but code that changes keys directly must call sort
 * before evaluating.
 */
#include "platform/anim/curve.h"

#include <algorithm>

namespace lantern {

LANTERN_REGISTER(CurveKey) {
  LANTERN_FIELD(time);
  LANTERN_FIELD(value);
  LANTERN_FIELD(constant);
}

LANTERN_REGISTER(Curve) { LANTERN_FIELD(keys); }

float Curve::evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The early returns leave t strictly inside the range, so there is a key on both sides. Keys (0,
  // 1) and (2, 5) at t = 0.5 give 1 + 4 * 0.5 / 2 = 2.
  auto hi = std::upper_bound(keys.begin(), keys.end(), t, [](float x, const CurveKey& k) { return x < k.time; });
  const CurveKey& b = *hi;
  const CurveKey& a = *(hi - 1);
  if (a.constant || b.time <= a.time) return a.value;
  return a.value + (b.value - a.value) * (t - a.time) / (b.time - a.time);
}

int Curve::add_key(float time, float value) {
  // A key with an equal time goes after the existing ones.
  auto at = std::upper_bound(keys.begin(), keys.end(), time, [](float x, const CurveKey& k) { return x < k.time; });
  at = keys.insert(at, CurveKey{time, value});
  return static_cast<int>(at - keys.begin());
}

void Curve::remove_key(int index) {
  if (index >= 0 && index < length()) keys.erase(keys.begin() + index);
}

void Curve::sort() {
  std::stable_sort(keys.begin(), keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
}

}  // namespace lantern
