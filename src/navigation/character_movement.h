#pragma once
// The player character's walk along way-point paths: one step per physics
// step, with the scale and top speed of the scene's perspective, a tint taken
// from the way-points, a coarse velocity for the walking animation and the
// last point and facing kept in the player record.
#include <functional>
#include <memory>
#include <string_view>

#include "contracts/colour_filter.h"
#include "navigation/point_system.h"
#include "platform/engine/component.h"

namespace lantern {

class AnimationController;
class CharacterEventInit;
class CharacterIniter;
class Collider2D;
class ColorFilterPlayer;
class GameProgressManager;

// Something the character walks to and then uses (an interactive object).
class InteractTarget {
 public:
  virtual ~InteractTarget() = default;
  // It has a way-point of its own.
  virtual bool IsPointed() const = 0;
  virtual MapPoint* Point() const = 0;
  virtual void Interact() = 0;
};

// Whether the collider's object carries a tag containing `what` (zones and
// the character are told apart by tags such as "PerspectiveSlower", "Player").
bool tag_contains(const Collider2D* c, std::string_view what);

// Equality within a tiny tolerance on the squared difference, for velocities,
// positions and tints that went through arithmetic.
bool nearly_equal(Vec2 a, Vec2 b);
bool nearly_equal(Color a, Color b);

// The character's scale relative to its own, changed along each leg.
class ScaleChanger : public Component {
  LANTERN_TYPE(ScaleChanger, Component)

 public:
  float Scale() const { return scale_; }
  void SetScale(float s);
  float TargetScale() const { return target_; }
  // Also fixes the change to spread over the leg.
  void SetTargetScale(float t);
  void ScaleToTarget() { SetScale(target_); }
  // Moves the scale by the share of the leg that `deltaPos` covers.
  float CalcNewScale(float maxDistance, float deltaPos);

  // The object's own scale, captured on the first write of the scale unless
  // the designer set one.
  Vec3 _StartScale{-1, -1, -1};

 private:
  float scale_ = 1;
  float target_ = 0;
  float max_delta_scale_ = 0;
  bool captured_ = false;
};

// A zone (a trigger tagged "...PerspectiveSlower...") with its own top speed.
class PerspectiveSlower : public Component {
  LANTERN_TYPE(PerspectiveSlower, Component)

 public:
  Vec2 TargetSpeed;
};

class CharacterMovement : public Component {
  LANTERN_TYPE(CharacterMovement, Component)

 public:
  using PathPtr = PointSystem::PathPtr;

  CharacterMovement() = default;
  // A copy takes the designer values; it walks on its own.
  CharacterMovement(const CharacterMovement& o);

  // Walking. Except for MoveWrong and MoveToInteractive these do nothing
  // while the character's object is inactive.
  void Move(PathPtr path);
  void Move(MapPoint* point);
  void MoveImmidetly(MapPoint* point);
  void MoveAndInteract(PathPtr path, InteractTarget* target);
  void MoveToInteractive(InteractTarget* target);
  void MoveWrong(PathPtr path);

  // Placing.
  void SetToPoint(MapPoint* point);
  void StopAndSetPoint(MapPoint* point);
  void SetToPointOnPause(MapPoint* point);
  void SetToPointTimeLine(GameObject* target);
  void ChangeSide(std::shared_ptr<PlayerSide> playerSide);

  // Control.
  void Pause();
  void Continue() { is_paused_ = false; }
  void Stop();

  // Start-up placement.
  void StartInitPlayer();
  void SetIniter(CharacterIniter* initer);
  void Init();

  // State read by others.
  Vec2 Velocity() const { return velocity_; }
  bool IsPaused() const { return is_paused_; }
  MapPoint* CurrentPoint() const { return current_point_.get(); }
  // Writing a point also keeps its name as the player record's last point.
  void SetCurrentPoint(MapPoint* point);
  MapPoint* PrevPoint() const { return prev_point_.get(); }
  const std::shared_ptr<PlayerSide>& CurrentSide() const { return current_side_; }
  // Also keeps the facing's name as the player record's last facing.
  void SetCurrentSide(std::shared_ptr<PlayerSide> side);
  Vec2 StartSpeed() const { return StartSpeed_; }
  Vec2 MaxSpeed() const { return max_speed_; }
  Vec2 Speed() const { return speed_; }
  Vec2 ChangeSideVector() const { return change_side_; }
  const PathPtr& CurrentPath() const { return current_path_; }
  bool IsMoving() const { return moving_.running(); }
  bool IsTeleporting() const { return _IsTeleporting; }
  CharacterIniter* ValueIniter() const;
  PointSystem* PointSys();
  ScaleChanger* Scaler();
  AnimationController* AnimController() const;
  TintFilter* ColorFilter() const;
  // The scene's pointer routing: the designer's, else the one provided.
  Component* Routing();
  MapPoint* CameraDirection() const { return CameraDirection_.get(); }

  void awake() override;
  void start() override;
  void on_trigger_enter(Collider2D* other) override;
  void on_trigger_exit(Collider2D* other) override;

  // Designer fields.
  Handle<CharacterIniter> _ValueIniter;
  bool _IsTeleporting = false;
  Vec2 StartSpeed_{6, 6};
  Handle<Component> TouchController;  // the pointer routing
  Handle<AnimationController> AnimController_;
  Handle<MapPoint> CameraDirection_;

 private:
  enum class Outcome { Refused, Interacted, Walking };
  Outcome move_and_interact(PathPtr path, InteractTarget* target, bool holds_routing);
  Routine MovingCommon(PathPtr path, std::function<void()> finishAction);
  Routine MoveImmidetlyRoutine(Handle<MapPoint> point);
  Routine SetWhenUnpaused(Handle<MapPoint> point);
  Routine SetWhenPaused(Handle<MapPoint> point);
  Routine Placement();
  void SetPath(PathPtr newPath);
  void begin_leg();
  void stop_walk();
  void release_routing();
  bool object_active() const;
  Vec3 position() const;
  GameProgressManager* Progress();
  CharacterEventInit* EventInit();

  Vec2 max_speed_{6, 6};
  Vec2 speed_{6, 6};
  Vec2 change_side_;
  Vec2 velocity_;
  bool is_paused_ = false;
  Handle<MapPoint> current_point_;
  Handle<MapPoint> prev_point_;
  PathPtr current_path_;
  std::shared_ptr<PlayerSide> current_side_;
  RoutineHandle moving_;
  Handle<PointSystem> point_system_;
  Handle<ColorFilterPlayer> color_filter_;
  Handle<CharacterEventInit> event_init_;
  bool event_init_none_ = false;
  Handle<ScaleChanger> scale_changer_;
  Handle<GameProgressManager> progress_manager_;
  Color new_color_, old_color_, beet_color_;
  bool start_init_ = false;
  // Pointer routing switched off by MoveToInteractive, until an interaction
  // takes over or the walk ends without one.
  Handle<Component> routing_held_;
};

}  // namespace lantern
