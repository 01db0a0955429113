#pragma once
// The in-game menu button, shown only in levels whose scene entry allows it,
// and the version labels.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/ui/graphic.h"

namespace lantern {

class MenuInGameController : public Component {
  LANTERN_TYPE(MenuInGameController, Component)

 public:
  Handle<GameObject> menuButton;
  Event onShowMenu;
  bool isMenuShow = false;

  MenuInGameController() = default;
  MenuInGameController(const MenuInGameController& o);

  void SwitchMenu(bool menu) { isMenuShow = menu; }
  void TryClickMenu();
  // What a scene load does: follows the current scene entry.
  void on_scene_loaded();

  void awake() override;
  void on_destroy() override;

 private:
  int listener_ = 0;
};

class LevelVersion : public Component {
  LANTERN_TYPE(LevelVersion, Component)

 public:
  std::string version;
};

class ShowLevelVersion : public Component {
  LANTERN_TYPE(ShowLevelVersion, Component)

 public:
  Handle<Text> textVersion;

  ShowLevelVersion() = default;
  ShowLevelVersion(const ShowLevelVersion& o) : Component(o), textVersion(o.textVersion) {}

  void show();
  void awake() override;
  void on_destroy() override;

 private:
  int listener_ = 0;
};

class AddBuildVersion : public Component {
  LANTERN_TYPE(AddBuildVersion, Component)

 public:
  Handle<Text> textMeshProUGUI;

  void SetVersion();
  void start() override { SetVersion(); }
};

}  // namespace lantern
