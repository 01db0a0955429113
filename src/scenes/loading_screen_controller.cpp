/*
 * Writes the switch percentage to a label and turns the loading screen object on; nothing here
 * turns it off again. Both handles are resolved at each use, so a missing label or screen object
 * merely skips that step.
 */
#include "scenes/loading_screen_controller.h"

#include <string>

#include "platform/ui/graphic.h"
#include "scenes/scene_manipulator.h"

namespace lantern {

LANTERN_REGISTER(LoadingScreenController) {
  LANTERN_FIELD(loadingScreen);
  LANTERN_FIELD(text);
  LANTERN_FIELD(percent);
  LANTERN_OP(SetPercent);
  LANTERN_OP(OnStartLoading);
  LANTERN_OP(LoadingActive);
}

void LoadingScreenController::SetPercent(int value) {
  percent = value;
  show();
}

void LoadingScreenController::show() {
  if (Text* t = text.get()) t->set_text(std::to_string(percent) + " %");
}

void LoadingScreenController::on_enable() { show(); }

void LoadingScreenController::OnStartLoading() {
  SetPercent(0);
  SceneManipulator* m = SceneManipulator::Manipulator();
  if (m && m->Current() >= 0) LoadingActive();
}

void LoadingScreenController::LoadingActive() {
  if (GameObject* o = loadingScreen.get()) o->set_active(true);
}

}  // namespace lantern
