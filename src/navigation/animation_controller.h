#pragma once
// The character's animation state machine, driven from the walk's velocity
// and facing, with the wrong-tap and fear reactions and item animations.
#include <memory>
#include <vector>

#include "navigation/item_props.h"
#include "navigation/player_side.h"
#include "platform/anim/state_machine.h"
#include "platform/engine/component.h"

namespace lantern {

class CharacterMovement;

class AnimationController : public Component {
  LANTERN_TYPE(AnimationController, Component)

 public:
  static constexpr float _MaxWrongTime = 5.0f;

  void Initer();
  void SetPlayerSide(const std::shared_ptr<PlayerSide>& side);
  void SetSide(std::shared_ptr<PlayerSide> newSide);
  void SetStartSide(std::shared_ptr<PlayerSide> newSide);
  void UpdateSide();
  // Installs an animation set and remembers it in the player record.
  void SetAnimController(std::shared_ptr<AnimationSet> set);
  void StartMoving();
  void StopMoving();
  void Fear();
  void WrongAction();
  void SetItemAnim(const ItemAnimationData* data);

  // The movement among this object and its parents, found on first use.
  CharacterMovement* CharacterMove();
  StateMachine* Machine() const;
  const std::shared_ptr<PlayerSide>& StartSide() const { return StartSide_; }
  Vec2 LastVelocity() const { return _LastVelocity; }
  bool IsDisabled() const { return isDisable; }

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void update() override;

  // Designer fields.
  float _MinDeltaTime = 0;
  Handle<ExtraObjectsAdder> _ObjectsAdder;

 private:
  Routine ShowStartSide();
  Routine ItemAnimation(ItemAnimationData data);
  std::string side_name() const;

  Vec2 _LastVelocity;
  float _LastWrongTime = 0;
  bool wrong_before_ = false;
  float _Time = 0;
  std::shared_ptr<PlayerSide> StartSide_;
  std::vector<Handle<GameObject>> _Childs;
  bool isDisable = true;
  Handle<CharacterMovement> CharacterMove_;
  RoutineHandle item_anim_;
};

// Plays the state machine slowly for its first frames.
class AnimatorIniter : public Component {
  LANTERN_TYPE(AnimatorIniter, Component)

 public:
  void start() override;

  float _InitSpeed = 1;
  int _FramesForInit = 0;

 private:
  Routine Settle();
};

// Idle animation after a while without pointer movement.
class AfkChecker : public Component {
  LANTERN_TYPE(AfkChecker, Component)

 public:
  void on_enable() override;
  void on_disable() override;

  float _WaitTime = 60;

 private:
  Routine Watch();
  Vec2 _LastMousePos;
  RoutineHandle watch_;
};

}  // namespace lantern
