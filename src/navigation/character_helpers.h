#pragma once
// Small companions of the character: cut-scene doubles, following, draw
// order behind scenery, tint, and a scenery head that turns after it.
#include <memory>
#include <vector>

#include "contracts/colour_filter.h"
#include "navigation/color_filter.h"
#include "platform/audio/sound_clip.h"
#include "platform/engine/component.h"

namespace lantern {

class CharacterMovement;
class SpriteRenderer;
class StateMachine;

// Swaps the playable character for its cut-scene doubles and back, one swap
// at a time.
class CharacterSwitcher : public Component {
  LANTERN_TYPE(CharacterSwitcher, Component)

 public:
  void SetTimeline();
  void SetMain();
  bool IsSwitching() const { return _IsSwitching; }

  void on_disable() override;

  Handle<GameObject> _MainCharacter;
  std::vector<Handle<GameObject>> _TimelineCharacters;

 private:
  Routine ToTimeline();
  Routine ToMain();
  bool _IsSwitching = false;
};

class SideFollower : public Component {
  LANTERN_TYPE(SideFollower, Component)

 public:
  void SetToTarget();
  void SetTargetFollor();
  void update() override;
  void on_disable() override;

  Handle<GameObject> _Target;
  bool _IsFollow = false;
};

// An occluder's trigger: while the character overlaps it, the character is
// drawn no higher than `Layer`.
class PlayerHider : public Component {
  LANTERN_TYPE(PlayerHider, Component)

 public:
  int Layer = 0;
};

// Draws the character behind the occluders it overlaps.
class LayerChecker : public Component {
  LANTERN_TYPE(LayerChecker, Component)

 public:
  void start() override;
  void on_trigger_enter(Collider2D* other) override;
  void on_trigger_exit(Collider2D* other) override;

  // Shifts every renderer so that the highest order becomes `t`.
  void HideInLayer(int t);
  void SetMax();
  void HideObject(SpriteRenderer* sr);

  int CurrentMaxLayer() const { return _CurrentMaxLayer; }
  int StartMaxLayer() const { return _StartMaxLayer; }
  const std::vector<int>& LayerHideOrder() const { return _LayerHideOrder; }

  Handle<GameObject> _AnimationsObject;

 private:
  static PlayerHider* hider_of(Collider2D* other);
  std::vector<Handle<SpriteRenderer>> _SpriteRenderers;
  int _StartMaxLayer = 0;
  int _CurrentMaxLayer = 0;
  std::vector<int> _LayerHideOrder;
};

// A trigger zone that redraws one renderer while the character is inside.
class CharackterChangeSpriteLayer : public Component {
  LANTERN_TYPE(CharackterChangeSpriteLayer, Component)

 public:
  void on_trigger_enter(Collider2D* other) override;
  void on_trigger_exit(Collider2D* other) override;

  Handle<SpriteRenderer> spriteChangeLayer;
  int basicLayer = 0;
  int enterLayer = 0;

 private:
  bool is_character(Collider2D* other);
  Handle<CharacterMovement> movement_;
};

// The player's colour filter: the walk writes the way-points' tint into it.
class ColorFilterPlayer : public ColorFilter {
  LANTERN_TYPE(ColorFilterPlayer, ColorFilter)
};

// Sets the colour of the colour filter on its own object.
class ChangeColorPlayer : public Component {
  LANTERN_TYPE(ChangeColorPlayer, Component)

 public:
  void SetColor(Color color);
};

// A scenery head that turns to follow the character through its zone.
class HeadRotating : public Component {
  LANTERN_TYPE(HeadRotating, Component)

 public:
  float Rotation() const { return rotation_; }
  // Clamped to [0, 0.99]; also sets the state machine's "Rotation".
  void SetRotation(float r);
  bool IsDust() const { return is_dust_; }
  void SetIsDust(bool d);
  void TurnTo(float target);

  void on_trigger_enter(Collider2D* other) override;
  void on_trigger_stay(Collider2D* other) override;
  void on_trigger_exit(Collider2D* other) override;
  void on_disable() override;

  float Speed = 1;
  float _TimeBetweenDust = 3;
  Handle<Component> Shooter;  // offers ShooterState
  bool _IsMoveToStart = false;
  std::shared_ptr<SoundClip> clipStart, clipMove, clipEnd;

  bool IsPlayerInZone() const { return _IsPlayerInZone; }

 private:
  Routine Turning();
  Routine StopSound();
  Routine DustCheck();
  StateMachine* machine() const;
  bool shooter_stopped() const;

  float rotation_ = 0;
  bool is_dust_ = false;
  bool _IsPlayerInZone = false;
  float target_ = 0;
  bool has_last_pos_ = false;
  Vec3 last_pos_;
  RoutineHandle turning_, stopping_, dust_;
};

// Tells the log when it is switched on, to trace the character's doubles.
class ChekPlayePosition : public Component {
  LANTERN_TYPE(ChekPlayePosition, Component)

 public:
  void on_enable() override;
};

}  // namespace lantern
