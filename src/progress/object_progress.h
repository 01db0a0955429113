#pragma once
// Remembered objects: each keeps its condition as a text under a key in its
// scene's record, and replays the stored condition when the scene is entered.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "saves/save_data.h"

namespace lantern {

class GameProgressManager;

// One per scene: owns the scene's record in the running progress record.
class SceneProgressManager : public Component {
  LANTERN_TYPE(SceneProgressManager, Component)

 public:
  int _Scene = -1;  // -1: the current scene id

  // This scene's record; found or created on first use.
  SceneSaveData& Progress();
  void Init();
  // The value under `name`; a missing key is stored with the empty text first.
  std::string GetObjectState(const std::string& name);
  void ChangeState(const std::string& obj, const std::string& state, bool autosave);
  // Gated autosave, only in a playable scene.
  void SaveGame();

  Handle<GameProgressManager> _GameProgressManager;
  Handle<GameProgressManager> _LastSaveProgress;

 private:
  GameProgressManager* manager();
  // The record is looked up again when the running progress record was
  // replaced (new game, load) since it was found.
  std::shared_ptr<GameProgressData> owner_;
  std::shared_ptr<SceneSaveData> progress_;
};

// One per remembered object.
class ObjectProgressManager : public Component {
  LANTERN_TYPE(ObjectProgressManager, Component)

 public:
  Handle<SceneProgressManager> SceneProgressManager_;
  std::string _ObjectName;
  std::string _CurrentState;
  std::vector<std::string> _States;
  std::vector<Event> _Events;  // parallel to _States
  bool IsInited = false;
  bool IsDev = false;

  // The value last read or written; read from the scene's record on first use.
  const std::string& State();
  void Init();
  void SetManager(SceneProgressManager* sceneProgressManager);
  // Records the condition without replaying anything.
  void SetState(const std::string& state);
  // Records the condition and replays its event.
  void SetStateAndRun(const std::string& state);
  std::vector<Event>& InteractEvent() { return _Events; }

  void awake() override;
};

// The value forced onto its object's record in developer mode.
class SetObjectProgressDev : public Component {
  LANTERN_TYPE(SetObjectProgressDev, Component)

 public:
  std::string stateObject;
  const std::string& State() const { return stateObject; }
};

// Tests or sets one key of any scene's record.
class CheckProgressOnLevel : public Component {
  LANTERN_TYPE(CheckProgressOnLevel, Component)

 public:
  std::string progressState;
  std::string progressValue;
  Event eventInvoke;
  Event eventNotFindInvoke;
  int sceneIndex = 0;
  bool onManulaIndex = false;

  void Check();
  void Set();
  static void ShowSceneData(const SceneSaveData& targetSceneData);

 private:
  int scene_id() const;
};

}  // namespace lantern
