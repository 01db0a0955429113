#pragma once
// The key counter on the screen (KeyUIController) and a keyboard shortcut
// component (KeyClickEvent, unrelated to the key currency).
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/routine.h"

namespace lantern {

class Button;
class GameObject;
class Text;

class KeyUIController : public Component {
  LANTERN_TYPE(KeyUIController, Component)

 public:
  // The shape of the count animation.
  float pow = 4;
  float totalTime = 5;
  float initialDelay = 0.1f;
  Event onAddCoin;  // each step of the count animation
  Handle<GameObject> simofor;  // the green ad-available light
  Handle<Button> keyButton;
  Handle<Text> textCountKey;
  bool isActive = false;

  void OnActiveKey(bool on);
  void OnAdsEnable(bool on);
  void SetText();
  void OnClickButton();
  void OnClickButtonConfirm();
  void OnKeyUpdate() { SetText(); }
  void OnUpdateCoinOneAtempt(int delta);

  void awake() override;
  void on_enable() override;
  void on_destroy() override;

 private:
  Routine interactable_later(bool on);
  Routine CointVisual(int delta);
  void write(int value);
};

class KeyClickEvent : public Component {
  LANTERN_TYPE(KeyClickEvent, Component)

 public:
  std::string keyToCheck;  // a key name as the input layer spells it
  Event keyPressEvent, keyPressEventUp;
  bool isEnableKey = true;

  void SetEnableKey(bool on) { isEnableKey = on; }
  // Clicks the button on this object, when there is one.
  void ClickBtn();
  void update() override;
};

}  // namespace lantern
