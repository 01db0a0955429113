#pragma once
// The main menu's ways into a game: new game, resume, and the buttons that
// show only when there is something to resume or load; one-time flags kept in
// the settings store; a developer reset of the resume point.
#include <string>

#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class NewGameController : public Component {
  LANTERN_TYPE(NewGameController, Component)

 public:
  // With a resume point, asks for confirmation (onShowNotif) and changes
  // nothing; without one, starts a new game.
  void StartGame();
  // Forgets the resume point and empties the progress record. Slots and
  // save files stay.
  void NewGame();
  void ResumeGame();

  Event onShowNotif, onStart, onNewGame, onResume;
};

class CheckResumeButton : public Component {
  LANTERN_TYPE(CheckResumeButton, Component)

 public:
  void start() override;

  Handle<GameObject> resumeBtn;
};

class CheckLoadSaveButton : public Component {
  LANTERN_TYPE(CheckLoadSaveButton, Component)

 public:
  void awake() override;

  Handle<GameObject> loadsavebtn;
};

class SettingsFlagController : public Component {
  LANTERN_TYPE(SettingsFlagController, Component)

 public:
  void awake() override;
  // Sets the flag for good; with `isInvoke`, also raises onAwakeIfEnable.
  void SetPref(bool isInvoke);

  std::string namePrefs;
  Event onAwakeIfEnable;
};

class DevTest : public Component {
  LANTERN_TYPE(DevTest, Component)

 public:
  void DeleteLastFileName();
};

}  // namespace lantern
