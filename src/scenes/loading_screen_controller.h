#pragma once
// The loading screen: shows the switch's percentage as "42 %".
#include "platform/engine/component.h"
#include "platform/engine/game_object.h"

namespace lantern {

class Text;

class LoadingScreenController : public Component {
  LANTERN_TYPE(LoadingScreenController, Component)

 public:
  Handle<GameObject> loadingScreen;
  Handle<Text> text;
  int percent = 0;

  void SetPercent(int value);
  // Percentage 0; the screen itself shows only once a scene has been
  // switched to (not before the first switch).
  void OnStartLoading();
  void LoadingActive();

  void on_enable() override;

 private:
  void show();
};

}  // namespace lantern
