/*
 * Declares a runner for ambient clips, a component that keeps its object at settable local
 * coordinates, and an asset that pairs a sound clip with a volume limit. The first two work by
 * themselves once started: one through a routine, the other through update.
 */
#pragma once
// Ambient clips at random intervals, signal-driven placement, and the music
// clip record of the music themes.
#include <memory>
#include <vector>

#include "platform/anim/timeline.h"
#include "platform/audio/sound_clip.h"
#include "platform/engine/asset.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"

namespace lantern {

class CharacterMovement;
class MapPoint;

class TimelineRunner : public Component {
  LANTERN_TYPE(TimelineRunner, Component)

 public:
  Handle<TimelinePlayer> _Director;
  Handle<GameObject> interactiveDoor;
  // While the character's current point is this one, no clip starts; its object is inactive during
  // a clip.
  Handle<MapPoint> tubePoint;
  Handle<CharacterMovement> characterMovement;
  std::vector<std::shared_ptr<Timeline>> _Clips;
  bool _IsRandom = false;
  float minWait = 0;
  float maxWait = 10;
  // Raises _Event on every multiple of this many runs; 0 or less turns it off.
  int _RunCountForEvent = -1;
  Event _Event;
  // -1 makes the first clip in sequence number 0.
  int _CurrentIndex = -1;
  int RunCount = 0;

  void awake() override;
  void start() override;

 private:
  Routine run();
  TimelinePlayer* director();
  void show_blockers(bool on);
};

// The setters only store a value; update applies it, and also undoes local moves or turns made
// elsewhere.
class SignalTransformChanger : public Component {
  LANTERN_TYPE(SignalTransformChanger, Component)

 public:
  Vec3 _Position;
  Vec3 _Rotation;  // degrees

  float PosX() const { return _Position.x; }
  float PosY() const { return _Position.y; }
  float PosZ() const { return _Position.z; }
  float RotX() const { return _Rotation.x; }
  float RotY() const { return _Rotation.y; }
  float RotZ() const { return _Rotation.z; }
  void SetPosX(float v) { _Position.x = v; }
  void SetPosY(float v) { _Position.y = v; }
  void SetPosZ(float v) { _Position.z = v; }
  void SetRotX(float v) { _Rotation.x = v; }
  void SetRotY(float v) { _Rotation.y = v; }
  void SetRotZ(float v) { _Rotation.z = v; }

  void start() override;
  void update() override;
};

class ClipParams : public Asset {
  LANTERN_TYPE(ClipParams, Asset)

 public:
  std::shared_ptr<SoundClip> _Clip;
  // May hold a value outside the range; MaxVolume() limits what readers get.
  float _MaxVolume = 0.5f;
  const std::shared_ptr<SoundClip>& Clip() const { return _Clip; }
  // Clamped to [0, 1].
  float MaxVolume() const;
};

}  // namespace lantern
