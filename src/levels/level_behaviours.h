#pragma once
// Level objects that act on their own: after random waits, on timers, while
// the character stands in a zone, or by following a position. Random waits
// come from the world's seeded source, both bounds included.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "contracts/shooter_state.h"
#include "cutscenes/animator_helpers.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"

namespace lantern {

class AnimationController;
class BoxCollider2D;
class Item;
class ItemAnimation;
class PlayerInventory;
class SoundSource;
class Sprite;
class SpriteMask;
class SpriteRenderer;
class State;
class Timeline;
class TimelineManager;
class TimelinePlayer;

// Goes into its portal now and then, while access is allowed.
class Bug_32 : public AnimatorObject {
  LANTERN_TYPE(Bug_32, AnimatorObject)

 public:
  Handle<State> _PortalState;
  float _MinWait = 0;
  float _MaxWait = 20;
  Handle<GameObject> _Cup;
  bool IsPortal = false;
  bool _IsPortalAccessable = true;

  void EnterPortal();
  void ExitPortal();
  void DisablePortalAccess();
  void EnableCup();
  void DisableCup();
  // Also hides the cup while the clip shows its own.
  void CheckCup();

  void start() override;
  void update() override;

 private:
  Routine visits();
  bool cup_clip() const;
};

// Lags a random time after each repair, never while lagging.
class Tv_32 : public Component {
  LANTERN_TYPE(Tv_32, Component)

 public:
  Handle<State> _Tv;
  float _MinWait = 0;
  float _MaxWait = 20;

  // Only the first call starts the monitor; once stopped it stays stopped.
  void StartMonitor();
  void StopMonitor();
  void SetLags();
  void FixLags();
  void SetTouched();
  void SetUntouched();

  void start() override;

 private:
  Routine monitor();
  void set(const char* value);
  RoutineHandle monitor_;
  bool started_ = false;
};

class Box_9 : public AnimatorObject {
  LANTERN_TYPE(Box_9, AnimatorObject)

 public:
  bool IsTubeOut = false;
  bool IsOn = false;
  bool Boom = false;
  bool Finish = false;
  Handle<SpriteRenderer> _Bug;
  Handle<SpriteRenderer> _Tube;
  Handle<SoundSource> boomAudio;
  float fromRandomBom = 0;
  float toRandomBom = 0;
  Event listEvent;

  void SetTubeOut();
  void TurnOn();
  // Each call counts down on its own.
  void PersIsOutRangeToBoom();
  void RandomBoom();
  void BoomBox();
  void BoomFinish();
  void SetTubeToBug();
  void SetBug();

 private:
  Routine count_to_boom();
};

// The companion's cloud: on the third attempt, later by chance.
class Scene_01 : public Component {
  LANTERN_TYPE(Scene_01, Component)

 public:
  int canTry = 3;
  Handle<StateMachine> friendAnimator;
  bool firstTry = false;
  float getPercent = 40;
  std::string message;  // for inspection only, never logged
  int counterTryHill = 0;

  void TryHill();
  void ShowCloud();
};

// Comes back up by itself once, _WaitTime after it is first seen up.
class Kual_37 : public AnimatorObject {
  LANTERN_TYPE(Kual_37, AnimatorObject)

 public:
  Handle<State> _DoorButtonState;
  float _WaitTime = 5;

  void SwitchButton();
  void update() override;

 private:
  Routine return_up();
  bool switching_started_ = false;
};

class FieldRemote_27 : public AnimatorObject {
  LANTERN_TYPE(FieldRemote_27, AnimatorObject)

 public:
  float _WaitForRun = 10;
  float _WaitForLocker = 3;
  Handle<State> _EnergyFieldState;
  std::shared_ptr<Timeline> _playerThrowClip;
  Handle<State> _lockerState;
  Handle<TimelineManager> _TimelineManager;
  int ButtonPressed = 1;

  // Button 4 starts the wait for the run.
  void SetButton(int button);
  // Replaces a running wait.
  void StartWaitForLocker();
  void StopWait();

  void start() override;

 private:
  Routine wait_for_run();
  Routine wait_for_locker();
  bool sequence_plays() const;
  void replace_wait(Routine r);
  RoutineHandle waiting_;
};

// Figures that shoot one after another while the character is in the zone.
class Shooter : public Component, public ShooterState {
  LANTERN_TYPE(Shooter, Component)

 public:
  std::vector<Handle<TimelinePlayer>> _Shooters;
  float _MinWait = 0;
  float _MaxWait = 1;
  float _LastShootWait = 0;
  bool _IsShooting = false;

  bool IsStopped() const override;

  void start() override;
  void on_trigger_enter(Collider2D* other) override;
  void on_trigger_exit(Collider2D* other) override;

 private:
  Routine shooting();
  Routine last_shot();
  // The next one in the queue, refilled in a random order when empty; null
  // (with a warning) when there are no shooters.
  TimelinePlayer* take();
  void fire(TimelinePlayer& s);
  std::deque<TimelinePlayer*> _ShootOrder;
};

class LeafSpawnScript : public Component {
  LANTERN_TYPE(LeafSpawnScript, Component)

 public:
  Handle<GameObject> leafTemplate;
  float spawnDelay = 0.5f;
  float torque = 1;
  double nextSpawnTime = 0;

  void update() override;

 private:
  bool warned_ = false;
};

// Its eyes follow the character across its box.
class Bug_31 : public Component {
  LANTERN_TYPE(Bug_31, Component)

 public:
  bool IsWatching = false;
  float Rotating = 0;
  Handle<BoxCollider2D> _Collider;
  Handle<StateMachine> _Anim;

  void start() override;
  void on_trigger_enter(Collider2D* other) override;
  void on_trigger_stay(Collider2D* other) override;
  void on_trigger_exit(Collider2D* other) override;

 private:
  void watch(bool on);
};

class IPad : public AnimatorObject {
  LANTERN_TYPE(IPad, AnimatorObject)

 public:
  Handle<GameObject> _BackSprite;
  float _MoveSpeed = 1;
  Vec2 _Angles;  // lowest and highest local x of the picture
  bool IsRight = false;
  bool IsLeft = false;
  bool IsOn = false;
  Vec2 _Direction;

  void Move();
  void SetDirection(int x);
  void SetLeft(bool value);
  void SetRight(bool value);
  void SetOn();
  // Content binds it at the picture's start; the picture needs nothing then.
  void StartPicture() {}
};

class Mask_27 : public AnimatorObject {
  LANTERN_TYPE(Mask_27, AnimatorObject)

 public:
  std::shared_ptr<Sprite> _MaskSprite;
  float _SwitchDuration = 0.25f;
  std::shared_ptr<Sprite> _PrevSprite;

  // The float parameter "Time".
  float _Time();
  void _Time(float v);
  // Replaces a running change.
  void ChangeTo(float target);

  void start() override;
  void update() override;

 private:
  Routine change(float target);
  Handle<SpriteMask> _Mask;
  RoutineHandle change_;
};

class Cards_37 : public AnimatorObject {
  LANTERN_TYPE(Cards_37, AnimatorObject)

 public:
  Vec3 _StartPos;
  std::shared_ptr<ItemAnimation> _idleAnim;
  std::shared_ptr<ItemAnimation> _finishAnim;
  std::shared_ptr<ItemAnimation> _tearAnim;
  std::shared_ptr<Item> _oldCards;
  std::shared_ptr<Item> _tearedCards;
  std::shared_ptr<Item> _extraItem;
  Handle<PlayerInventory> _playerInventory;
  Handle<AnimationController> _playerAnim;
  int State = 0;

  void NextState();
  void TearCard();
  void Close();

  void start() override;

 private:
  Routine idle_later();
  void item_anim(const std::shared_ptr<ItemAnimation>& a, const char* field);
};

// Removes its object a while after it appears (falling leaves, sparks).
class Lifetime : public Component {
  LANTERN_TYPE(Lifetime, Component)

 public:
  float seconds = 3;
  void start() override;
};

class Mountain_34 : public Component {
  LANTERN_TYPE(Mountain_34, Component)

 public:
  void SetToX(GameObject* target);
  void SetToY(GameObject* target);
};

}  // namespace lantern
