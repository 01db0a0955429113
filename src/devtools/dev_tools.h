#pragma once
// Developer aids for testing levels on a device: a check that cut-scenes put
// the character's body parts back, an on-screen log, and two log helpers.
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/store/log.h"
#include "platform/ui/graphic.h"

namespace lantern {

// A rotation as a unit quaternion, made from the transform's Euler angles.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  static Quaternion from_euler(Vec3 euler_degrees);
  // Same rotation within the tolerance (q and -q are the same rotation).
  bool same_rotation(const Quaternion& o) const;
};

struct TransformData {
  Vec3 localPosition;
  Quaternion localRotation;
  Vec3 localScale{1, 1, 1};

  static TransformData of(const GameObject& o);
  // Positions and scales within 1e-5 world units, rotations within
  // |dot| >= 1 - 1e-6 (about 0.16 degrees).
  bool same(const TransformData& o) const;
};

class LevelTesterTelo : public Component {
  LANTERN_TYPE(LevelTesterTelo, Component)

 public:
  std::vector<std::pair<Handle<GameObject>, TransformData>> startingTransforms;

  LevelTesterTelo() = default;
  LevelTesterTelo(const LevelTesterTelo& o) : Component(o) {}

  void RecordStartingTransforms();
  void CheckTransforms();

  void on_enable() override;
  void on_disable() override;

 private:
  int listener_ = 0;
};

// The log while enabled, in `logText` if set and in the developer overlay's
// panel (drawn when the overlay is shown).
class DebugLogGUI : public Component {
  LANTERN_TYPE(DebugLogGUI, Component)

 public:
  static constexpr std::size_t MaxLines = 200;
  Handle<Text> logText;

  DebugLogGUI() = default;
  DebugLogGUI(const DebugLogGUI& o) : Component(o), logText(o.logText) {}

  void on_enable() override;
  void on_disable() override;
  // Messages may come from any thread; the label changes on the main one.
  void update() override;

 private:
  void take(const std::string& text, LogType type);
  std::mutex mutex_;
  std::deque<std::string> entries_;  // newest first, each ending in a line feed
  bool dirty_ = false;
  int listener_ = 0;
};

class GravityLogger : public Component {
  LANTERN_TYPE(GravityLogger, Component)

 public:
  void start() override;
};

class TesterDebug : public Component {
  LANTERN_TYPE(TesterDebug, Component)

 public:
  void StringDebug(std::string text);
};

}  // namespace lantern
