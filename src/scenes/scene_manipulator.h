#pragma once
// Scene switching: one persistent component remembers the previous, current
// and next scene id, waits until the screen has faded out, loads the next
// scene from the content catalogue or from a store asset pack, drives the
// loading screen's percentage and announces the new scene on event channels.
// At most one switch runs; requests made meanwhile are dropped untouched.
// The registered manipulator provides scene switching to the lower floors.
#include <memory>
#include <optional>

#include "contracts/scene_switching.h"
#include "platform/content/asset_reference.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/services.h"
#include "scenes/scene_list.h"

namespace lantern {

class AssetBundle;
class GameEvent;
class LoadingScreenController;

class SceneManipulator : public Component, public SceneSwitching {
  LANTERN_TYPE(SceneManipulator, Component)

 public:
  // The running world's registered instance (see World::running); else the
  // first one in its loaded scenes.
  static SceneManipulator* Manipulator();
  // The world's registered one (every world has its own).
  static Handle<SceneManipulator>& registered(World& w);

  // Designer fields.
  bool isMobile = true;
  Event setPlatform;
  std::shared_ptr<scenes::SceneList> sceneList;
  bool loadFromAddressable = false;
  bool loadBundleFromEditor = true;
  std::shared_ptr<GameEvent> onAutoStartEvent, startNewLevelEvents, startLoading, whaitBlackScreen;

  int LastScene = 0;
  int _CurrentScene = -1;
  int _NextScene = 0;
  bool IsReady = false;
  RoutineHandle Loading;
  Handle<LoadingScreenController> _loadingScreenController;
  std::shared_ptr<scenes::SceneReference> _currentSceneReference;
  bool _autoStart = false;

  bool IsMobile() const { return isMobile; }
  void set_IsMobile(bool v);
  int Last() const { return LastScene; }
  int Current() const { return _CurrentScene; }
  int Next() const { return _NextScene; }
  const std::shared_ptr<scenes::SceneReference>& CurrentSceneReference() const { return _currentSceneReference; }

  // Switch requests. Each is dropped (and changes nothing) while a switch
  // runs or when the id has no scene-list entry.
  void LoadFromScene(int scene) override;
  void LoadFromSceneAutoStart(int scene) override;
  void LoadFromSceneAutoStartFast(int scene) override;
  bool LoadFromSave(int scene) override;
  void LoadDevScene(int scene, int prev);
  // Starts the switch to `scene`; false when it was dropped.
  bool Load(int scene);
  // The screen is dark: the waiting switch may go on.
  void EnableSwitching() override;
  // The end of a successful switch.
  void ResetLoading(int scene);

  std::shared_ptr<scenes::SceneReference> GetSceneReferenceByIdScene(int id) const;
  std::optional<AssetReference> GetSceneAssetReferenceById(int id) const;
  void AutoSave();
  Routine ExitGameNumerator();

  // What the lower floors ask of scene switching.
  std::optional<int> current_scene_id() const override;
  int last_scene_id() const override { return LastScene; }
  std::optional<SceneEntryView> scene_entry(int id) const override;
  void start_exit() override;

  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  Routine LoadingAddressable(int scene);
  Routine LoadingMobile(int scene);
  Routine LoadSceneFromAssetBundle(std::shared_ptr<AssetBundle> bundle, int scene);
  Routine AddPercentLoad();
  bool request(int scene, std::optional<bool> ready, std::optional<bool> auto_start, int last);
  void raise(const std::shared_ptr<GameEvent>& channel);
  void show_percent(int percent);
  void on_scene_loaded();
  // A switch that loaded nothing: the scene shown stays current, no
  // advertisement is charged, and switching is possible again.
  void abandon_switch(int scene, const char* why);
  void end_switch();

  RoutineHandle percent_step_;
  RoutineHandle bundle_loading_;
  bool starting_ = false;
  int left_scene_ = -1;  // what _CurrentScene was when the running switch began
  std::shared_ptr<scenes::SceneReference> left_reference_;
  int scene_loaded_listener_ = 0;
  void* listened_content_ = nullptr;
  MemberToken switching_token_;
};

}  // namespace lantern
