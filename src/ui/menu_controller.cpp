/*
 * Keeps the in-game menu button and the version labels in step with the loaded scene. Scene-loaded
 * listeners, added in awake and removed in on_destroy, drive the button and the level's label,
 * while the build label is set at start or on request. A menu click passes only if the flags of
 * the game controller and the progress manager allow it.
 */
#include "ui/menu_controller.h"

#include "core/game_progress_manager.h"
#include "core/main_game_controller.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "scenes/scene_manipulator.h"

namespace lantern {

LANTERN_REGISTER(MenuInGameController) {
  LANTERN_FIELD(menuButton);
  LANTERN_FIELD(onShowMenu);
  t.op("SwitchMenu", &MenuInGameController::SwitchMenu);
  LANTERN_OP(TryClickMenu);
}

LANTERN_REGISTER(LevelVersion) { LANTERN_FIELD(version); }

LANTERN_REGISTER(ShowLevelVersion) { LANTERN_FIELD(textVersion); }

LANTERN_REGISTER(AddBuildVersion) {
  LANTERN_FIELD(textMeshProUGUI);
  LANTERN_OP(SetVersion);
}

// ---- MenuInGameController --------------------------------------------------

MenuInGameController::MenuInGameController(const MenuInGameController& o)
    : Component(o), menuButton(o.menuButton), onShowMenu(o.onShowMenu), isMenuShow(o.isMenuShow) {}

void MenuInGameController::awake() {
  // The callback captures this, so it must be removed before the object is gone.
  listener_ = world().add_scene_loaded_listener([this](Scene&) { on_scene_loaded(); });
}

void MenuInGameController::on_destroy() {
  if (listener_) world().remove_listener(listener_);
  listener_ = 0;
}

void MenuInGameController::on_scene_loaded() {
  SceneManipulator* switching = SceneManipulator::Manipulator();
  if (!switching) return;
  const auto& entry = switching->CurrentSceneReference();
  // An entry marked isControlFromScene leaves both the button and IsShowMenu as they were.
  if (!entry || entry->isControlFromScene) return;
  if (menuButton) menuButton->set_active(entry->isMainMenu);
  // TryClickMenu reads this flag, so clicks are refused wherever the button is hidden by this
  // rule.
  if (MainGameController* main = MainGameController::Instance()) main->IsShowMenu = entry->isMainMenu;
}

// Raises onShowMenu but does not set isMenuShow itself; SwitchMenu has to report that the menu
// opened or closed. A missing controller or progress manager refuses the click.
void MenuInGameController::TryClickMenu() {
  log::info("Try Click Menu: {0}", isMenuShow ? "True" : "False");
  if (isMenuShow) return;
  MainGameController* main = MainGameController::Instance();
  GameProgressManager* progress = GameProgressManager::Manager();
  if (!main || !main->IsShowMenu || !progress || !progress->IsTouch || progress->IsPause) return;
  onShowMenu.invoke();
}

// ---- version labels --------------------------------------------------------

void ShowLevelVersion::awake() {
  listener_ = world().add_scene_loaded_listener([this](Scene&) { show(); });
}

void ShowLevelVersion::on_destroy() {
  if (listener_) world().remove_listener(listener_);
  listener_ = 0;
}

void ShowLevelVersion::show() {
  if (!textVersion) return;
  const LevelVersion* level = world().find_object_of_type<LevelVersion>();
  // A scene without a LevelVersion blanks the label, so the previous level's text does not linger.
  textVersion->set_text(level ? "build: " + level->version : std::string());
}

void AddBuildVersion::SetVersion() {
  if (!textMeshProUGUI) textMeshProUGUI.reset(game_object()->get_component<Text>());
  if (!textMeshProUGUI) return;
  const MainGameController* main = MainGameController::Instance();
  // The code version leads here, the reverse of version_text(): integers 120 and 3 give "v:
  // 120-3".
  textMeshProUGUI->set_text(main ? "v: " + std::to_string(main->CodeVersion) + "-" + std::to_string(main->Version)
                                 : std::string("v: -"));
}

}  // namespace lantern
