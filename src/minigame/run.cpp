/*
 * Plays the shooter from frame to frame. SceneController waits, raises its start event, scrolls
 * the level while _moveScene is set and eases it to rest after the finish. KeyController turns
 * keys and on-screen buttons into vertical movement and shots, and raises the death and finish
 * events on tagged contacts. A shot gets its speed from ConfigControl at launch, then flies and
 * destroys itself. The piece and its shots drop contacts from another arena, which arena_of finds
 * through the object tree. FinishControl stores the finish in the settings and raises its event on
 * a later start.
 */
#include "minigame/run.h"

#include <algorithm>
#include <cmath>

#include "core/game_progress_manager.h"
#include "platform/anim/state_machine.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "platform/ui/input.h"
#include "scenes/scene_manipulator.h"

namespace lantern::Main {

LANTERN_REGISTER(ConfigControl) {
  LANTERN_FIELD(speedScene);
  LANTERN_FIELD(speedKey);
  LANTERN_FIELD(topMax);
  LANTERN_FIELD(bottomMax);
  LANTERN_FIELD(fireRate);
  LANTERN_FIELD(speedBullet);
}

LANTERN_REGISTER(SceneController) {
  LANTERN_FIELD(_startGame);
  LANTERN_FIELD(_moveScene);
  LANTERN_FIELD(_startScene);
  LANTERN_FIELD(_finish);
  LANTERN_FIELD(stopPosition);
  LANTERN_FIELD(SpeedScene);
  LANTERN_OP(OnMiniGameStart);
  LANTERN_OP(OnMiniGameDeath);
  LANTERN_OP(OnMiniGameFinish);
  LANTERN_OP(StopScene);
}

LANTERN_REGISTER(KeyController) {
  LANTERN_FIELD(configControl);
  LANTERN_FIELD(_BulletGO);
  LANTERN_FIELD(_bullet);
  LANTERN_FIELD(shotSound);
  LANTERN_FIELD(upBtn);
  LANTERN_FIELD(centerBtn);
  LANTERN_FIELD(downBtn);
  LANTERN_FIELD(dethNebularEvent);
  LANTERN_FIELD(finishNebularEvent);
  LANTERN_FIELD(smoothSpeed);
  LANTERN_FIELD(IsExit);
  LANTERN_OP(Translation);
  LANTERN_OP(touchUp);
  LANTERN_OP(Fire);
  LANTERN_OP(UnFire);
  LANTERN_OP(FinishGame);
  LANTERN_OP(OnDethGame);
  LANTERN_OP(set_IsExit);
}

LANTERN_REGISTER(BullerControl) {
  LANTERN_FIELD(BulletSpeed);
  LANTERN_OP(KillBullet);
}

LANTERN_REGISTER(FinishControl) {
  LANTERN_FIELD(onFinish);
  LANTERN_FIELD(key);
  LANTERN_OP(SaveFinishStatus);
}

// Climbs from the object itself and at each level looks for a run on the object, then on its
// direct children. A part of the level reaches the run and takes the run's parent; the piece, a
// sibling of the run, finds it among the children of the shared folder. Both arrive at the same
// folder, which is what same_arena compares. A run without a parent is its own arena.
GameObject* arena_of(const GameObject* o) {
  for (auto* p = const_cast<GameObject*>(o); p; p = p->parent()) {
    if (p->get_component<SceneController>()) return p->parent() ? p->parent() : p;
    for (const auto& c : p->children())
      if (c->get_component<SceneController>()) return p;
  }
  return nullptr;
}

bool same_arena(const GameObject* a, const GameObject* b) {
  GameObject* arena = arena_of(a);
  return arena && arena == arena_of(b);
}

namespace {

void trigger(const Handle<StateMachine>& m, const char* name) {
  if (m) m->set_trigger(name);
}

}  // namespace

// ---- ConfigControl ----

void ConfigControl::on_enable() {
  SceneManipulator* scenes = SceneManipulator::Manipulator();
  const auto* entry = scenes ? scenes->CurrentSceneReference().get() : nullptr;
  if (!entry) {
    log::warning("ConfigControl: the current scene has no scene entry; the scroll speed stays {0}", speedScene);
    return;
  }
  // The speed is negative by default, so subtracting makes the scroll faster: scene number 10
  // turns -2 into -3.
  speedScene -= static_cast<float>(entry->publicSceneNumber / 10);
}

// ---- SceneController ----

void SceneController::on_enable() {
  // Clearing _startScene makes the next update schedule the start event again, so each enable
  // begins from the wait.
  _moveScene = false;
  _startScene = false;
  _finish = false;
}

Routine SceneController::StartLater() {
  co_await seconds(1.5);
  _startGame.invoke();
}

void SceneController::OnMiniGameFinish() {
  _moveScene = false;
  const Vec3 p = game_object()->position();
  stopPosition = {p.x - 3, p.y};
  _finish = true;
}

void SceneController::update() {
  GameObject* o = game_object();
  const float dt = world().time().delta_time();
  if (!_startScene) {
    _startScene = true;
    start_routine(StartLater());
  }
  if (_moveScene) {
    Vec3 p = o->local_position();
    p.x += SpeedScene * dt;
    o->set_local_position(p);
  }
  if (_finish) {
    const Vec3 p = o->position();
    // The share of the remaining gap covered this frame: with dt 0.1 a gap of 3 shrinks to 2.7,
    // then to 2.43. The cap at 1 keeps a frame longer than a second from overshooting.
    const float f = std::min(1.0f, dt);
    o->set_position({p.x + (stopPosition.x - p.x) * f, p.y + (stopPosition.y - p.y) * f, 0});
  }
}

// ---- KeyController ----

void KeyController::awake() { _mainKeyAnimation.reset(game_object()->get_component<StateMachine>()); }

void KeyController::on_enable() {
  _deth = IsExit = _isFinish = _isMoving = isPressBtn = false;
  if (GameProgressManager* game = GameProgressManager::Manager()) _isDev = game->IsDev;
  Vec3 p = game_object()->local_position();
  p.y = 0;
  game_object()->set_local_position(p);
  if (!configControl) log::warning("KeyController: no ConfigControl on {0}; the piece stays still", game_object()->name());
}

void KeyController::Translation(int i) {
  isPressBtn = true;
  // Drops a release not yet handled, or the next update would cancel this new press.
  isTouchUp = false;
  translationButton = static_cast<float>(std::clamp(i, -1, 1));
}

void KeyController::FinishGame() {
  if (_isFinish) return;
  // Set before the event is raised, so a second finish contact, or a listener that calls back in
  // here, does not raise it twice.
  _isFinish = true;
  _isMoving = true;
  finishNebularEvent.invoke();
}

void KeyController::OnDethGame() {
  _deth = true;
  if (_mainKeyAnimation) _mainKeyAnimation->set_bool("OnDeath", true);
}

void KeyController::on_trigger_enter(Collider2D* other) {
  if (!same_arena(game_object(), other->game_object())) return;
  if (other->tag() == "Respawn") {
    // After the finish the run is won: a late touch must not rebuild it under
    // the opening cover.
    if (_deth || _isFinish) return;
    _deth = true;
    dethNebularEvent.invoke();
  } else if (other->tag() == "Finish") {
    FinishGame();
  }
}

void KeyController::update() {
  if (_deth) return;
  Input& input = Input::of(world());
  const float dt = world().time().delta_time();
  // A press ends with touchUp or with the pointer's release anywhere, so sliding off the button
  // does not leave the piece moving.
  if ((input.button_up(0) && isPressBtn) || isTouchUp) {
    isPressBtn = false;
    isTouchUp = false;
    translationButton = 0;
  }
  if (input.key_down("Space")) _fire = true;
  if (isPressBtn) {
    // Buttons ramp up, while keys come straight from the axis: at smoothSpeed 1.5 a press takes
    // about 0.67 s from rest to full speed.
    const float step = smoothSpeed * dt;
    translation += std::clamp(translationButton - translation, -step, step);
  } else {
    translation = input.axis("Vertical");
  }
  if (_isDev && !_isFinish && input.key_down("F12")) FinishGame();
  if (!configControl) return;
  if (translation != 0 && !_isFinish) move(dt);
  if (_isMoving) drift(dt);
  if (translation == 0) _click = false;
  shoot();
}

void KeyController::move(float dt) {
  if (!_click) {
    _click = true;
    trigger(translation > 0 ? upBtn : downBtn, "Click");
  }
  GameObject* o = game_object();
  Vec3 p = o->local_position();
  p.y = std::clamp(p.y + translation * configControl->speedKey * dt, configControl->bottomMax, configControl->topMax);
  p.z = 0;
  o->set_local_position(p);
}

void KeyController::drift(float dt) {
  GameObject* o = game_object();
  const Vec3 p = o->local_position();
  const float distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  // At the origin there is no direction: stay, rather than divide by zero.
  if (distance <= 0) return;
  // The step is capped at the distance, so the piece lands on the local origin instead of swinging
  // past it. With distance 5 and step 1, k is 0.8 and (3, 4, 0) becomes (2.4, 3.2, 0).
  const float step = std::min(distance, configControl->speedKey * dt / 6);
  const float k = (distance - step) / distance;
  o->set_local_position({p.x * k, p.y * k, p.z * k});
}

void KeyController::shoot() {
  const float now = static_cast<float>(world().time().time());
  if (!_fire || now < nextFire || IsExit || _isFinish) return;
  // Cleared before the template check, so a missing template logs one error per press, not one per
  // frame.
  _fire = false;
  if (!_bullet) {
    log::error("KeyController: no shot template on {0}", game_object()->name());
    return;
  }
  trigger(centerBtn, "Click");
  nextFire = now + configControl->fireRate;
  // Either parent must lie in the piece's arena, or the shot's contacts would be ignored.
  GameObject* parent = _BulletGO ? _BulletGO.get() : game_object()->parent();
  GameObject* shot = world().instantiate(*_bullet, parent);
  shot->set_active(true);
  shot->set_position(game_object()->position());
  shot->set_euler(game_object()->euler());
  if (auto* b = shot->get_component<BullerControl>()) b->BulletSpeed = configControl->speedBullet;
  if (shotSound) shotSound->play();
}

// ---- BullerControl ----

void BullerControl::KillBullet() {
  if (killed_) return;
  killed_ = true;
  world().destroy(game_object());
}

void BullerControl::fixed_update() {
  if (killed_) return;
  GameObject* o = game_object();
  // The local z angle gives the direction in the parent's frame: 0 degrees flies along +x, 90
  // along +y. At speed 5 and a fixed step of 0.02 s the shot moves 0.1 per step.
  const float a = o->local_euler().z * 3.14159265f / 180.0f;
  const float d = BulletSpeed * world().time().fixed_delta_time();
  Vec3 p = o->local_position();
  p.x += std::cos(a) * d;
  p.y += std::sin(a) * d;
  o->set_local_position(p);
  // Measured from the television (the run's parent), which stays put while
  // the camera and the level move.
  if (!arena_) arena_.reset(arena_of(o));
  float x = o->position().x;
  if (arena_) x -= arena_->position().x;
  if (x > 100) KillBullet();
}

void BullerControl::on_trigger_enter(Collider2D* other) {
  if (!same_arena(game_object(), other->game_object())) return;
  if (other->tag() == "Respawn" || other->tag() == "Wall") KillBullet();
}

// ---- FinishControl ----

void FinishControl::start() {
  // The key's presence counts, not its value.
  if (world().settings().has_key(key)) onFinish.invoke();
}

void FinishControl::SaveFinishStatus() {
  world().settings().set_int(key, 1);
  world().settings().save();
}

}  // namespace lantern::Main
