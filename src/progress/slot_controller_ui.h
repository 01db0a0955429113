#pragma once
// One save slot of the slot panel: shows what the slot holds (the scene's
// preview and number, the date of the save), saves the running game into it
// and loads it back.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class Button;
class Image;
class Text;

class SlotControllerUI : public Component {
  LANTERN_TYPE(SlotControllerUI, Component)

 public:
  // The slot's full name (designer name + slot prefix), fixed at creation:
  // its save file and its settings key.
  const std::string& SlotName() const { return full_name_; }
  // "SaveDate_" + the slot's full name.
  std::string GetSaveName() const;

  void ShowSlotInfo(int scene);
  void HideSlotInfo();
  void LockLoadButton();
  void UnLockLoadButton();
  void SaveSlot();
  void LoadSlot();

  void awake() override;
  void on_enable() override;

  // Designer fields.
  std::string slotName;
  Handle<Text> timeSlot, mainText, levelText, levelTextLevel;
  Handle<Button> saveButtoon, loadButton;
  Handle<Image> imageScene;
  Event onLoadLevel;
  Event onErrorLoadLevel;  // kept for content; nothing raises it

 private:
  void set_load_usable(bool usable);
  std::string full_name_;
};

}  // namespace lantern
