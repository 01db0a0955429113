/*
 * Runs the hint screen from opening to exit. MainHelpController copies the screen from a template,
 * hands it the level's picture and activates it; MainTVHelpController then either plays a
 * mini-game run or, if already unlocked, goes on to open the cover. Its delays are routines on the
 * television, and createLelel holds the current run. Around this, MainHelpGroupController sets the
 * icons after a scene load, MainHelpEvent pauses and resumes the game, and
 * MainHelpSoundColliderControl fades sound sources entering or leaving its area.
 */
#include "hints/help_screens.h"

#include "audio/audio_utils.h"
#include "audio/fades.h"
#include "core/game_progress_manager.h"
#include "interaction/touch_controller.h"
#include "minigame/run.h"
#include "navigation/character_movement.h"
#include "platform/anim/state_machine.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/render/renderers.h"
#include "platform/render/sprite.h"
#include "platform/store/log.h"
#include "platform/ui/camera.h"
#include "scenes/scene_manipulator.h"

namespace lantern {

LANTERN_REGISTER(MainHelpGroupController) {
  LANTERN_FIELD(iconGroupObject);
  LANTERN_FIELD(gameHelpObject);
  LANTERN_FIELD(gameHelpIconObject);
  LANTERN_FIELD(onUnloadScene);
}

LANTERN_REGISTER(MainHelpController) {
  LANTERN_FIELD(_isOpen);
  LANTERN_FIELD(onGameOpen);
  LANTERN_FIELD(onGameClose);
  LANTERN_FIELD(onEnable);
  LANTERN_FIELD(helpScreenTemplate);
  LANTERN_FIELD(_sprite);
  LANTERN_FIELD(_config);
  LANTERN_FIELD(_screenObject);
  LANTERN_OP(set_IsOpen);
  LANTERN_OP(LoadHelper);
  LANTERN_OP(CloseGame);
}

LANTERN_REGISTER(MainTVHelpController) {
  LANTERN_FIELD(configControl);
  LANTERN_FIELD(coverAnimator);
  LANTERN_FIELD(levelTemplate);
  LANTERN_FIELD(folderForLevel);
  LANTERN_FIELD(spriteRenderer);
  LANTERN_FIELD(fadeInFadeOutTv);
  LANTERN_FIELD(onCloseGame);
  LANTERN_FIELD(onFinishOpen);
  LANTERN_FIELD(createLelel);
  LANTERN_FIELD(isOpen);
  LANTERN_OP(SetSprite);
  LANTERN_OP(OnMiniGameDeath);
  LANTERN_OP(OnFinishEvent);
  LANTERN_OP(TvOn);
  LANTERN_OP(TvOff);
  LANTERN_OP(ExitGame);
  LANTERN_OP(OpenBook);
  LANTERN_OP(CloseBook);
}

LANTERN_REGISTER(MainHelpEvent) {
  LANTERN_OP(SetPause);
  LANTERN_OP(SetResume);
}

LANTERN_REGISTER(MainHelpSoundColliderControl) {
  LANTERN_FIELD(_volumeUp);
  LANTERN_FIELD(_volumeDown);
  LANTERN_FIELD(IsExit);
  LANTERN_OP(set_IsExit);
}

namespace {

// Null when there is no manipulator or no current scene; callers must test for it.
const scenes::SceneReference* current_entry() {
  SceneManipulator* scenes = SceneManipulator::Manipulator();
  return scenes ? scenes->CurrentSceneReference().get() : nullptr;
}

void show(const Handle<GameObject>& o, bool on) {
  if (o) o->set_active(on);
}

}  // namespace

// ---- MainHelpGroupController ----

void MainHelpGroupController::awake() {
  loaded_listener_ = world().add_scene_loaded_listener([this](Scene&) { scene_loaded(); });
  unloaded_listener_ = world().add_scene_unloaded_listener([this](Scene&) { onUnloadScene.invoke(); });
}

void MainHelpGroupController::on_destroy() {
  // Id 0 means no subscription: the fields start there, so an object destroyed before its awake
  // removes nothing.
  if (loaded_listener_) world().remove_listener(loaded_listener_);
  if (unloaded_listener_) world().remove_listener(unloaded_listener_);
}

void MainHelpGroupController::scene_loaded() {
  const scenes::SceneReference* entry = current_entry();
  // A scene with isControlFromScene set manages its icons itself, so they are left as they stand.
  if (!entry || entry->isControlFromScene) return;
  if (entry->isMainHelp) {
    show(iconGroupObject, true);
    // A level can have help but no picture; then the group shows while the button and its icon
    // stay hidden.
    const bool picture = entry->imageHelp != nullptr;
    show(gameHelpObject, picture);
    show(gameHelpIconObject, picture);
  } else {
    show(iconGroupObject, false);
    show(gameHelpObject, false);
  }
}

// ---- MainHelpController ----

void MainHelpController::on_enable() {
  const scenes::SceneReference* entry = current_entry();
  // The picture is chosen on enable, not on opening: a screen made later gets whatever was found
  // here.
  _sprite = entry ? entry->imageHelp : nullptr;
  onEnable.invoke();
}

GameObject* MainHelpController::create_screen() {
  if (!helpScreenTemplate) {
    log::error("MainHelpController: no helpScreenTemplate on {0}", game_object()->name());
    return nullptr;
  }
  Vec3 at;
  if (Camera* camera = Camera::main(world())) at = camera->game_object()->position();
  GameObject* screen = world().instantiate(*helpScreenTemplate, game_object());
  // Placed after parenting, in world coordinates, so the screen lands on the camera's x and y
  // wherever this object stands: a camera at (3, 2, -10) gives (3, 2, -50).
  screen->set_position({at.x, at.y, -50});
  screen->set_euler({0, 0, 0});
  auto* tv = screen->get_component_in_children<MainTVHelpController>(true);
  // Finds the first missing part. The order matters, as each test dereferences what the one before
  // it has proved present.
  const char* missing = !tv                 ? "MainTVHelpController"
                        : !tv->levelTemplate ? "levelTemplate"
                        : !tv->levelTemplate->get_component_in_children<Main::SceneController>(true) ? "SceneController"
                                                                                                      : nullptr;
  if (missing) {
    log::error("MainHelpController: the hint screen has no {0}; nothing is shown", missing);
    // The copy already hangs under this object, so a rejected one must be removed here. _config
    // and _screenObject are still unset, and the next LoadHelper tries again.
    world().destroy(screen);
    return nullptr;
  }
  _config.reset(tv);
  tv->SetSprite(_sprite);
  return screen;
}

void MainHelpController::LoadHelper() {
  // A screen that still exists is reused; only CloseGame makes room for a fresh one.
  if (!_screenObject) {
    GameObject* screen = create_screen();
    if (!screen) return;
    _screenObject.reset(screen);
  }
  // Must precede the activation: the television's on_enable reads isOpen to choose between the
  // mini-game and the unlocked picture.
  if (_config) _config->isOpen = _isOpen;
  _screenObject->set_active(true);
  onGameOpen.invoke();
}

void MainHelpController::CloseGame() {
  if (!_screenObject) return;
  log::info("Close mini game");
  // Raised while the screen still exists, so listeners can reach it one last time. Without a
  // screen the event is not raised.
  onGameClose.invoke();
  world().destroy(_screenObject.get());
  _screenObject.reset();
  _config.reset();
}

// ---- MainTVHelpController ----

void MainTVHelpController::SetSprite(std::shared_ptr<Sprite> sprite) {
  if (spriteRenderer) spriteRenderer->set_sprite(std::move(sprite));
}

void MainTVHelpController::cover(const char* trigger) {
  if (coverAnimator) coverAnimator->set_trigger(trigger);
}

void MainTVHelpController::on_enable() {
  if (isOpen) OnFinishEvent();
  else start_routine(SwitchOnLater());
}

Routine MainTVHelpController::SwitchOnLater() {
  co_await seconds(0.5);
  TvOn();
  start_run();
}

void MainTVHelpController::TvOn() {
  cover("TvOn");
  if (fadeInFadeOutTv) fadeInFadeOutTv->FadeIn();
}

void MainTVHelpController::TvOff() {
  cover("TvOff");
  if (fadeInFadeOutTv) fadeInFadeOutTv->FadeOut();
}

// Harmless when there is no run, which lets the start, rebuild and exit paths call it freely.
void MainTVHelpController::destroy_run() {
  if (createLelel) world().destroy(createLelel.get());
  createLelel.reset();
}

void MainTVHelpController::start_run() {
  if (!levelTemplate) {
    log::error("MainTVHelpController: no levelTemplate on {0}", game_object()->name());
    return;
  }
  // A television woken again while its run exists must not play two runs.
  destroy_run();
  GameObject* folder = folderForLevel ? folderForLevel.get() : game_object();
  // RebuildLater and open both hide this folder, so it has to be switched on again for a new run
  // to be seen.
  folder->set_active(true);
  GameObject* run = world().instantiate(*levelTemplate, folder);
  run->set_local_position({0, -0.37f, 0});
  run->set_active(true);
  // Stored before the check below so that destroy_run can remove a run that turns out to be
  // unusable.
  createLelel.reset(run);
  auto* scene = run->get_component_in_children<Main::SceneController>(true);
  if (!scene) {
    log::error("MainTVHelpController: the run {0} has no SceneController", run->name());
    destroy_run();
    return;
  }
  // Applied to each new run, because a fresh copy starts with the template's own speed.
  if (configControl) scene->SpeedScene = configControl->speedScene;
  else log::warning("MainTVHelpController: no configControl; the run keeps its own speed");
}

void MainTVHelpController::OnMiniGameDeath() { start_routine(RebuildLater()); }

// Half a second after the death, the old run is hidden and destroyed and a new one is made from
// the template; nothing of the old run's state carries over.
Routine MainTVHelpController::RebuildLater() {
  co_await seconds(0.5);
  show(folderForLevel, false);
  destroy_run();
  start_run();
}

void MainTVHelpController::OnFinishEvent() { start_routine(FinishLater()); }

// An unlocked screen opens after 0.5 s. Otherwise the television goes off at 2.5 s (0.5 + 2) and
// the cover opens at 3 s, leaving TvOff half a second to play.
Routine MainTVHelpController::FinishLater() {
  co_await seconds(0.5);
  onFinishOpen.invoke();
  if (isOpen) {
    log::info("MINI 2");
    open();
    co_return;
  }
  log::info("MINI 1");
  co_await seconds(2);
  TvOff();
  co_await seconds(0.5);
  open();
}

void MainTVHelpController::open() {
  // The run is only hidden here; it lives on in createLelel until destroy_run is called.
  show(folderForLevel, false);
  cover("Open");
  // Marks this television only. A screen built later learns of the unlock from
  // MainHelpController's _isOpen, which set_IsOpen changes.
  isOpen = true;
}

void MainTVHelpController::ExitGame() {
  // A rebuild or an opening still waiting would play on after the exit.
  stop_all_routines();
  TvOff();
  // Started after stop_all_routines, which would otherwise end the exit as well.
  start_routine(Exit());
}

// onCloseGame comes 2 s after the exit begins when the cover has to close first, and 1 s after it
// otherwise. The run is destroyed only once the cover has had its second to close over it.
Routine MainTVHelpController::Exit() {
  if (isOpen) {
    cover("Close");
    co_await seconds(1);
  }
  show(folderForLevel, false);
  destroy_run();
  co_await seconds(1);
  onCloseGame.invoke();
  co_await next_frame();
}

// ---- MainHelpEvent ----

void MainHelpEvent::SetPause() {
  auto* character = world().find_object_of_type<CharacterMovement>(true);
  auto* routing = world().find_object_of_type<TouchController>(true);
  // Both parts are looked up before anything is changed, so a scene lacking one is left untouched
  // rather than half paused.
  if (!character || !routing) {
    log::warning("MainHelpEvent: the scene has no {0}; the game is not paused",
                 !character ? "character" : "TouchController");
    return;
  }
  if (GameProgressManager* game = GameProgressManager::Manager()) game->IsPause = true;
  character->Pause();
  routing->set_enabled(false);
}

void MainHelpEvent::SetResume() {
  // Resuming always lifts the pause, even where a part is missing.
  if (GameProgressManager* game = GameProgressManager::Manager()) game->IsPause = false;
  auto* character = world().find_object_of_type<CharacterMovement>(true);
  auto* routing = world().find_object_of_type<TouchController>(true);
  // Unlike in SetPause, each part is restored on its own, so one missing part does not keep the
  // other stopped.
  if (character) character->Continue();
  if (routing) routing->set_enabled(true);
  if (!character || !routing)
    log::warning("MainHelpEvent: the scene has no {0}", !character ? "character" : "TouchController");
}

// ---- MainHelpSoundColliderControl ----

namespace {

// Climbs from the object itself through its parents to the one carrying the television; null when
// there is none.
GameObject* television_of(const GameObject* o) {
  for (auto* p = const_cast<GameObject*>(o); p; p = p->parent())
    if (p->get_component<MainTVHelpController>()) return p;
  return nullptr;
}

SoundSource* nearest_source(GameObject* o) {
  for (; o; o = o->parent())
    if (auto* s = o->get_component<SoundSource>()) return s;
  return nullptr;
}

}  // namespace

void MainHelpSoundColliderControl::fade(Collider2D* other, bool up) {
  GameObject* o = other->game_object();
  // Only objects tagged "Respawn" are faded, and none once IsExit is set, which lasts until the
  // next enable.
  if (!o->compare_tag("Respawn") || IsExit || !game_object()->active_in_hierarchy()) return;
  // Keeps two televisions apart: an object of one run does not react to the other's area. Two
  // objects outside any television also match, both results being null.
  if (television_of(o) != television_of(game_object())) return;
  SoundSource* source = nearest_source(o);
  if (!source) return;
  const float v = source->get_volume();
  // Fades up only from silence and down only from an audible level. At volume 0.4, entering does
  // nothing while leaving starts a fade; at 0 it is the reverse.
  if (up ? v != 0 : v <= 0) return;
  start_routine(AudioUtils::SetVolume(up ? _volumeUp : _volumeDown, source, this));
}

void MainHelpSoundColliderControl::on_trigger_enter(Collider2D* other) { fade(other, true); }
void MainHelpSoundColliderControl::on_trigger_exit(Collider2D* other) { fade(other, false); }

}  // namespace lantern
