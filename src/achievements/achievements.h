#pragma once
// Achievements: the local unlock flags in the settings store, their mirror on
// the games platform (platform/services/play_games.h), the achievements
// screen, its details panel and the unlock pop-up.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/routine.h"
#include "platform/render/sprite.h"
#include "platform/services/play_games.h"

namespace lantern {

class Image;

class Achievement : public Asset {
  LANTERN_TYPE(Achievement, Asset)

 public:
  std::string achievementID;          // the settings key and the prefix of its texts' keys
  std::string GooglePlayAchivIdFull;  // the platform's id
  std::shared_ptr<Sprite> lockedSprite, unlockedSprite;
  bool isUnlocked = false;  // run-time, loaded at start
  std::string descriptionDev;

  const std::shared_ptr<Sprite>& CurrentSprite() const { return isUnlocked ? unlockedSprite : lockedSprite; }
  // Empty ids, and an id that is another settings key.
  void validate(const Reporter& report) const override;
  // Whether `key` is a settings key of something other than an achievement.
  static bool TakenSettingsKey(const std::string& key);
};

class AchievementManager : public Component {
  LANTERN_TYPE(AchievementManager, Component)

 public:
  // The running world's registered instance, or null.
  static AchievementManager* Instance();

  std::vector<std::shared_ptr<Achievement>> achievementsFull;
  std::vector<std::shared_ptr<Achievement>> achievements;
  Event onAchievement;     // a tile was clicked (the achievement)
  Event unlockAchivEvent;  // unlocked during play (the achievement)

  void UnlockAchievement(std::shared_ptr<Achievement> achievement);
  // Marks the entry unlocked and saves, without an event.
  void LocalSyncUnlock(std::shared_ptr<Achievement> achievement);
  // Locks every achievement and deletes their flags (only theirs).
  void ResetAchievements();
  void ClickOnAchivement(std::shared_ptr<Achievement> achievement);
  void LoadAchievementProgress();
  void SaveAchievementProgress();
  void UnlockLocalAchievements();

  // The entry with the same achievementID, or null.
  std::shared_ptr<Achievement> Find(const Achievement* achievement) const;

  void awake() override;
  void start() override;
  void on_destroy() override;

 private:
  Routine unlock(std::shared_ptr<Achievement> achievement);
};

class GooglePlayServiceInstance : public Component {
  LANTERN_TYPE(GooglePlayServiceInstance, Component)

 public:
  // The registered instance, or the first one in the loaded scenes.
  static GooglePlayServiceInstance* Instance();

  bool isEnable = true;
  Event onShowRaiting;
  Event onDevLogin;
  bool isLogin = false;

  void Init();
  void OnManualAuth();
  void UnlockAchiv(std::shared_ptr<Achievement> achievement);
  void ShowAchivUI();
  void OpenPlayMarketGameForRaiting();
  void ShowReviewApp();
  void SyncryAchivFromSteam();

  // Build settings.
  static std::string PackageId();
  static std::string ReviewUrl();
  static std::string DeveloperPlayerId();
  // The player names themselves; only the stable id tells the developer.
  static bool IsDeveloper(const PlayGamesUser& user, const std::string& developer_id);

  void awake() override;
  void on_destroy() override;

 private:
  void authenticate(bool interactive);
  void signed_in(bool ok, const PlayGamesUser& user);
  Routine review();
  PlayGamesService& service();
  std::unique_ptr<PlayGamesService> own_service_;
  // Completions for a destroyed component are dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// Hears one of the manager's events while its owner is enabled: the
// designer's manager, else the registered one.
class AchievementListener {
 public:
  using Heard = std::function<void(std::shared_ptr<Achievement>)>;
  void listen(AchievementManager* designer_set, Event AchievementManager::*event, Heard heard);
  void stop();

 private:
  Handle<AchievementManager> manager_;
  Event AchievementManager::*event_ = nullptr;
  int id_ = 0;
};

class AchievData : public Component {
  LANTERN_TYPE(AchievData, Component)

 public:
  std::shared_ptr<Achievement> achievements;
  void ClickOnAchiv();
};

class AchievementUI : public Component {
  LANTERN_TYPE(AchievementUI, Component)

 public:
  Handle<AchievementManager> achievementManager;
  Handle<GameObject> achievementTemplate;
  Handle<GameObject> achievementsParent;

  void on_enable() override;
  void on_disable() override;
};

class AchievementShowMore : public Component {
  LANTERN_TYPE(AchievementShowMore, Component)

 public:
  Handle<AchievementManager> achievementManager;
  Handle<GameObject> infoObject;
  Handle<Image> achivImage;
  // Localised labels; a plain Text shows the key.
  Handle<Component> title, description, status;

  void Show(std::shared_ptr<Achievement> achievement);
  void on_enable() override;
  void on_disable() override { listener_.stop(); }

 private:
  AchievementListener listener_;
};

class AchievementShowAfterTake : public Component {
  LANTERN_TYPE(AchievementShowAfterTake, Component)

 public:
  Handle<AchievementManager> achievementManager;
  Handle<Image> achiveImage;
  Event achievementShow;

  void Show(std::shared_ptr<Achievement> achievement);
  void on_enable() override;
  void on_disable() override { listener_.stop(); }

 private:
  AchievementListener listener_;
};

class AchievementUnlocker : public Component {
  LANTERN_TYPE(AchievementUnlocker, Component)

 public:
  std::shared_ptr<Achievement> achievement;
  void UnlockAchievement();
};

class CheckLastAchives : public Component {
  LANTERN_TYPE(CheckLastAchives, Component)

 public:
  Event onFailAchive;
  Event checkLastAchiveEvent;
  void CheckLastAchivesEvent();
  void OnFinishMiniGame();
};

}  // namespace lantern
