#pragma once
// The run-time game state: the flags that gate input, saving and cut-scenes,
// the progress record of the running game, the save file in use and the
// autosave. One per running game, reached through Manager().
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "saves/save_data.h"

namespace lantern {

// What a world's latest autosave came to, kept on the world: empty when it
// was written, else why not (the host's summary names it).
struct AutosaveOutcome {
  std::string error;
};

class GameProgressManager : public Component {
  LANTERN_TYPE(GameProgressManager, Component)

 public:
  // The running world's registered manager (see World::running); else one
  // found in its loaded scenes; else a new one on a new scene object. Null
  // only when no world exists.
  static GameProgressManager* Manager();
  // The world's registered one (every world has its own).
  static Handle<GameProgressManager>& registered(World& w);

  // The current record, made by Init() on first access.
  const std::shared_ptr<GameProgressData>& ProgressData();
  // Replaces the current record by a fresh, empty one.
  void Init();
  // The current record's player record and scene list; a record that holds
  // none is given an empty one, as every caller writes into them.
  PlayerSaveData& PlayerData();
  SceneList& ScenesData();

  const std::optional<std::string>& SaveFile() const { return SaveFile_; }
  // An empty name keeps the current one.
  void SetFileName(const std::string& newFileName);

  // Reads the file named SaveFile() and adopts its record. False, with the
  // running game untouched, when there is no such file, it is refused, or its
  // root is not a progress record.
  bool LoadLevel();
  bool LoadFromSaveFile(const std::string& newFileName);
  void LoadFile(int fileIndex);
  // Adopts `progressData` and asks for its scene to be loaded; false (and the
  // previous record kept) for no record or when the request is dropped.
  bool LoadGameProgressData(std::shared_ptr<GameProgressData> progressData);

  // Writes the current record to the autosave file, unless input is off or
  // a loading screen is up. The record's byte form is taken at once and
  // written on the save writer's thread; its outcome (the error log, the
  // resume key, _LastProgressData) is taken on a later frame.
  void AutoSave();
  // The same without that gate, written before it returns.
  void ImmidatlyAutoSave();
  // Waits for this game's queued autosaves and takes their outcomes.
  void SettleAutoSave();

  std::shared_ptr<GameProgressData> _LastProgressData;
  std::string autosavefilename = "AutoSave";

  bool IsDev = false;
  bool IsAds = false;
  bool IsDiscrod = false;
  bool IsOldVersion = false;
  bool IsTemp = false;
  bool ServerData = false;
  bool IsPause = false;
  bool IsTouch = true;
  bool IsLoading = false;
  bool IsTimeLine = false;
  bool IsBlockInventar = false;

  void start() override;
  void update() override;
  void on_destroy() override;

 private:
  struct QueuedAutosave {
    std::filesystem::path path;
    std::string name;
    std::shared_ptr<GameProgressData> record;
  };
  bool write_autosave(bool now);
  void take_autosave_outcomes(bool wait);
  void autosave_failed(std::string error);
  void autosave_written(const std::string& name, std::shared_ptr<GameProgressData> record);
  std::vector<QueuedAutosave> queued_;
  std::shared_ptr<GameProgressData> ProgressData_;
  std::optional<std::string> SaveFile_;
};

}  // namespace lantern
