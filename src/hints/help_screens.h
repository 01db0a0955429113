#pragma once
// The hint screen: a television in front of the camera that runs the
// mini-game and, once its finish is reached, opens its cover on the level's
// help picture. The wallet decides whether a hint may open; LoadHelper only
// opens it (the hint button's payment binds to it).
#include <memory>

#include "platform/anim/curve.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class AudioFadeInFadeOut;

class Collider2D;
class Sprite;
class SpriteRenderer;
class StateMachine;
namespace Main {
class ConfigControl;
}

// Shows the hint icons for levels that have a hint, and the hint button only
// where the level has a picture.
class MainHelpGroupController : public Component {
  LANTERN_TYPE(MainHelpGroupController, Component)

 public:
  Handle<GameObject> iconGroupObject;
  Handle<GameObject> gameHelpObject;
  Handle<GameObject> gameHelpIconObject;
  Event onUnloadScene;

  MainHelpGroupController() = default;
  // A copy subscribes for itself once awake; it must not drop the original's.
  MainHelpGroupController(const MainHelpGroupController& o)
      : Component(o),
        iconGroupObject(o.iconGroupObject),
        gameHelpObject(o.gameHelpObject),
        gameHelpIconObject(o.gameHelpIconObject),
        onUnloadScene(o.onUnloadScene) {}

  void awake() override;
  void on_destroy() override;

 private:
  void scene_loaded();
  int loaded_listener_ = 0;
  int unloaded_listener_ = 0;
};

class MainTVHelpController;

// Hosts the hint screen: makes the television from its template and keeps
// whether the picture is already unlocked for this level.
class MainHelpController : public Component {
  LANTERN_TYPE(MainHelpController, Component)

 public:
  bool _isOpen = false;
  Event onGameOpen, onGameClose, onEnable;
  Handle<GameObject> helpScreenTemplate;
  std::shared_ptr<Sprite> _sprite;
  Handle<MainTVHelpController> _config;
  Handle<GameObject> _screenObject;

  bool IsOpen() const { return _isOpen; }
  void set_IsOpen(bool v) { _isOpen = v; }
  void LoadHelper();
  void CloseGame();

  void on_enable() override;

 private:
  GameObject* create_screen();
};

class MainTVHelpController : public Component {
  LANTERN_TYPE(MainTVHelpController, Component)

 public:
  Handle<Main::ConfigControl> configControl;
  Handle<StateMachine> coverAnimator;
  Handle<GameObject> levelTemplate;
  Handle<GameObject> folderForLevel;
  Handle<SpriteRenderer> spriteRenderer;
  Handle<AudioFadeInFadeOut> fadeInFadeOutTv;
  Event onCloseGame, onFinishOpen;
  Handle<GameObject> createLelel;
  bool isOpen = false;

  void SetSprite(std::shared_ptr<Sprite> sprite);
  void OnMiniGameDeath();
  void OnFinishEvent();
  void TvOn();
  void TvOff();
  void ExitGame();
  void OpenBook() {}
  void CloseBook() {}

  void on_enable() override;

 private:
  Routine SwitchOnLater();
  Routine RebuildLater();
  Routine FinishLater();
  Routine Exit();
  void start_run();
  void destroy_run();
  void open();
  void cover(const char* trigger);
};

// Pauses the game under the hint screen and resumes it.
class MainHelpEvent : public Component {
  LANTERN_TYPE(MainHelpEvent, Component)

 public:
  void SetPause();
  void SetResume();
};

// Objects of the run become audible while inside the screen's area.
class MainHelpSoundColliderControl : public Component {
  LANTERN_TYPE(MainHelpSoundColliderControl, Component)

 public:
  Curve _volumeUp, _volumeDown;
  bool IsExit = false;
  void set_IsExit(bool v) { IsExit = v; }

  void on_enable() override { IsExit = false; }
  void on_trigger_enter(Collider2D* other) override;
  void on_trigger_exit(Collider2D* other) override;

 private:
  void fade(Collider2D* other, bool up);
};

}  // namespace lantern
