#pragma once
// Buttons that save the running game under a name, load a named save or the
// last one, and ask for scene switches; and the developer panel that types
// the name for both.
#include <string>

#include "platform/engine/component.h"

namespace lantern {

class CharacterMovement;
class InputField;

class LoadButton : public Component {
  LANTERN_TYPE(LoadButton, Component)

 public:
  // Loads the file FileName into the game, then stops the character. Does
  // nothing without a name.
  void LoadSave();
  // The same; after a load that worked, raises AppearScreen.
  void LoadSaveDev();
  // Loads whatever was saved last; with nothing saved, goes to scene 0.
  void LoadLastSave();
  void LoadSceneAsync(int i);
  void LoadFromSceneAutoStart(int i);
  void LoadFromSceneAutoStartFast(int i);
  // Lets a waiting scene switch go on.
  void ActivateSwitchScene();

  void start() override;

  std::string FileName;

 private:
  bool load_save();
  Handle<CharacterMovement> character_;  // the player character, found at start
};

class SaveButton : public Component {
  LANTERN_TYPE(SaveButton, Component)

 public:
  // Writes the running game to the file FileName and makes it the resume
  // point. Does nothing without a name.
  void Save();
  void ImmidatlySave();
  void AutoSave();
  void ExitFromDev();

  std::string FileName;
};

class SetLoadSaveName : public Component {
  LANTERN_TYPE(SetLoadSaveName, Component)

 public:
  void start() override;
  // Copies the typed name into both buttons.
  void UpdateName();

  Handle<InputField> inputField;
  Handle<SaveButton> saveButton;
  Handle<LoadButton> loadButton;
};

}  // namespace lantern
