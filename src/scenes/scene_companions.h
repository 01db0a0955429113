#pragma once
// Small companions of scene switching: a reaction to the scene one came
// from, the scene number on a label, the developers' level list, the
// catalogue refresh at start and the id map with the frame-rate setting.
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/selectable.h"
#include "scenes/scene_list.h"

namespace lantern {

class Text;
class Dropdown;

class ScenePrepearController : public Component {
  LANTERN_TYPE(ScenePrepearController, Component)

 public:
  int FromScene = 0;
  Event onLoadFromSceneEvent;

  void awake() override;
  void on_destroy() override;

 private:
  void on_scene_loaded();
  int listener_ = 0;
  void* content_ = nullptr;
};

class SetSceneIdOnText : public Component {
  LANTERN_TYPE(SetSceneIdOnText, Component)

 public:
  Handle<Text> text;
  void on_enable() override;
};

class DropDownLevelList : public Component {
  LANTERN_TYPE(DropDownLevelList, Component)

 public:
  Handle<Dropdown> dropdown;
  std::shared_ptr<scenes::SceneList> sceneList;

  void ClickOnLoadLevel();
  // Per level entry: its name, id and the scene that precedes it.
  const std::vector<CustomOptionData>& level_options() const { return levels_; }

  void awake() override;
  void start() override;

 private:
  std::vector<CustomOptionData> levels_;
};

class AddresableUpdater : public Component {
  LANTERN_TYPE(AddresableUpdater, Component)

 public:
  void start() override;

 private:
  Routine CheckForUpdates();
};

class SceneLoaderSimple : public Component {
  LANTERN_TYPE(SceneLoaderSimple, Component)

 public:
  // The world's registered one (every world has its own).
  static Handle<SceneLoaderSimple>& registered(World& w);

  std::shared_ptr<scenes::SceneList> sceneList;
  std::map<int, std::shared_ptr<scenes::SceneReference>> _scenesDict;

  std::shared_ptr<scenes::SceneReference> GetSceneReferenceByIdScene(int sceneId) const;

  void awake() override;
  void on_destroy() override;
};

}  // namespace lantern
