#pragma once
// The television's side-scrolling shooter: tuning, the scrolling level, the
// player's piece, its shots and the finish memory. A run is one copy of the
// level template, placed in the television's folder next to the piece; the
// folder is the run's arena, and contacts count only between objects of one
// arena, so a run never meets the level standing behind the set.
//
// Units: the piece moves and is clamped in its parent's local frame (the
// folder), the run scrolls in the folder's frame, and a shot moves along its
// own x in its parent's frame. A television scaled down on screen therefore
// plays the same as a full-size one.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/math.h"

namespace lantern {
class Collider2D;
class SoundSource;
class StateMachine;
}  // namespace lantern

namespace lantern::Main {

// The arena `o` plays in: the parent of the run it is part of, or the nearest
// ancestor (or itself) that holds a run; null outside every television.
GameObject* arena_of(const GameObject* o);
// Both play in one arena.
bool same_arena(const GameObject* a, const GameObject* b);

class ConfigControl : public Component {
  LANTERN_TYPE(ConfigControl, Component)

 public:
  float speedScene = -2;
  float speedKey = 0.2f;
  float topMax = 4;
  float bottomMax = -4;
  float fireRate = 0.2f;
  float speedBullet = 5;

  // Later levels scroll faster: lowered by the public scene number / 10 on
  // every enable (a second enable in one scene lowers it again).
  void on_enable() override;
};

class SceneController : public Component {
  LANTERN_TYPE(SceneController, Component)

 public:
  Event _startGame;
  bool _moveScene = false;
  bool _startScene = false;
  bool _finish = false;
  Vec2 stopPosition;
  float SpeedScene = -2;

  void OnMiniGameStart() { _moveScene = true; }
  void OnMiniGameDeath() { _moveScene = false; }
  void OnMiniGameFinish();
  void StopScene() {}

  void on_enable() override;
  void update() override;

 private:
  Routine StartLater();
};

class KeyController : public Component {
  LANTERN_TYPE(KeyController, Component)

 public:
  Handle<ConfigControl> configControl;
  Handle<GameObject> _BulletGO;
  Handle<GameObject> _bullet;
  Handle<SoundSource> shotSound;
  Handle<StateMachine> upBtn, centerBtn, downBtn;
  Event dethNebularEvent, finishNebularEvent;
  float smoothSpeed = 1.5f;
  Handle<StateMachine> _mainKeyAnimation;
  bool _deth = false, _fire = false, _click = false, _isFinish = false, _isMoving = false, _isDev = false;
  float nextFire = 0;
  float translation = 0;
  float translationButton = 0;
  bool isPressBtn = false;
  bool isTouchUp = true;
  bool IsExit = false;

  // On-screen buttons: up = 1, down = -1 while pressed; touchUp on release.
  void Translation(int i);
  void touchUp() { isTouchUp = true; }
  void Fire() { _fire = true; }
  // Deliberately keeps a pending shot: a second press during the wait must
  // still fire when the wait is over.
  void UnFire() {}
  void FinishGame();
  void OnDethGame();
  void set_IsExit(bool v) { IsExit = v; }

  void awake() override;
  void on_enable() override;
  void update() override;
  void on_trigger_enter(Collider2D* other) override;

 private:
  void move(float dt);
  void drift(float dt);
  void shoot();
};

class BullerControl : public Component {
  LANTERN_TYPE(BullerControl, Component)

 public:
  float BulletSpeed = 0;
  void KillBullet();

  void fixed_update() override;
  void on_trigger_enter(Collider2D* other) override;

 private:
  bool killed_ = false;
  Handle<GameObject> arena_;
};

class FinishControl : public Component {
  LANTERN_TYPE(FinishControl, Component)

 public:
  Event onFinish;
  std::string key = "finish";
  void SaveFinishStatus();
  void start() override;
};

}  // namespace lantern::Main
