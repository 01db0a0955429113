/*
 * Keeps achievement unlocks in step between the settings store, the games platform and the screens
 * that show them. At start the manager loads the flags, re-reports the unlocked ones and begins a
 * sign-in; once that succeeds, the platform's list is compared with the local flags and whichever
 * side lacks an unlock receives it. An unlock in play sets the flag, saves, fires an event for the
 * pop-up and reports to the platform a frame later. The flag lives on asset objects that manager,
 * tiles and panels share, so a change is seen through every pointer to them. Manager and service
 * are registered per world, and callers must cope with there being none.
 */
#include "achievements/achievements.h"

#include <algorithm>
#include <map>

#include "achievements/backend_play_games.h"
#include "contracts/localisation.h"
#include "contracts/shell.h"
#include "platform/content/check.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "platform/ui/graphic.h"
#include "scenes/scene_manipulator.h"

#ifndef LANTERN_PACKAGE_ID
#define LANTERN_PACKAGE_ID "org.lantern.game"
#endif
#ifndef LANTERN_REVIEW_URL
#define LANTERN_REVIEW_URL ""
#endif
#ifndef LANTERN_DEVELOPER_PLAYER_ID
#define LANTERN_DEVELOPER_PLAYER_ID ""
#endif

namespace lantern {

LANTERN_REGISTER(Achievement) {
  LANTERN_FIELD(achievementID);
  LANTERN_FIELD(GooglePlayAchivIdFull);
  LANTERN_FIELD(lockedSprite);
  LANTERN_FIELD(unlockedSprite);
  LANTERN_FIELD(isUnlocked);
  LANTERN_FIELD(descriptionDev);
}

// The working list, achievements, is not registered here: awake fills it from achievementsFull.
LANTERN_REGISTER(AchievementManager) {
  LANTERN_FIELD(achievementsFull);
  LANTERN_FIELD(onAchievement);
  LANTERN_FIELD(unlockAchivEvent);
  LANTERN_OP(UnlockAchievement);
  LANTERN_OP(LocalSyncUnlock);
  LANTERN_OP(ResetAchievements);
  LANTERN_OP(ClickOnAchivement);
  LANTERN_OP(LoadAchievementProgress);
  LANTERN_OP(SaveAchievementProgress);
  LANTERN_OP(UnlockLocalAchievements);
}

LANTERN_REGISTER(GooglePlayServiceInstance) {
  LANTERN_FIELD(isEnable);
  LANTERN_FIELD(onShowRaiting);
  LANTERN_FIELD(onDevLogin);
  LANTERN_FIELD(isLogin);
  LANTERN_OP(Init);
  LANTERN_OP(OnManualAuth);
  LANTERN_OP(UnlockAchiv);
  LANTERN_OP(ShowAchivUI);
  LANTERN_OP(OpenPlayMarketGameForRaiting);
  LANTERN_OP(ShowReviewApp);
  LANTERN_OP(SyncryAchivFromSteam);
}

LANTERN_REGISTER(AchievData) {
  LANTERN_FIELD(achievements);
  LANTERN_OP(ClickOnAchiv);
}

LANTERN_REGISTER(AchievementUI) {
  LANTERN_FIELD(achievementManager);
  LANTERN_FIELD(achievementTemplate);
  LANTERN_FIELD(achievementsParent);
}

LANTERN_REGISTER(AchievementShowMore) {
  LANTERN_FIELD(achievementManager);
  LANTERN_FIELD(infoObject);
  LANTERN_FIELD(achivImage);
  LANTERN_FIELD(title);
  LANTERN_FIELD(description);
  LANTERN_FIELD(status);
  LANTERN_OP(Show);
}

LANTERN_REGISTER(AchievementShowAfterTake) {
  LANTERN_FIELD(achievementManager);
  LANTERN_FIELD(achiveImage);
  LANTERN_FIELD(achievementShow);
  LANTERN_OP(Show);
}

LANTERN_REGISTER(AchievementUnlocker) {
  LANTERN_FIELD(achievement);
  LANTERN_OP(UnlockAchievement);
}

LANTERN_REGISTER(CheckLastAchives) {
  LANTERN_FIELD(onFailAchive);
  LANTERN_FIELD(checkLastAchiveEvent);
  LANTERN_OP(CheckLastAchivesEvent);
  LANTERN_OP(OnFinishMiniGame);
}

// ---- Achievement ----

bool Achievement::TakenSettingsKey(const std::string& key) {
  // Achievement flags sit in the same settings store under their bare ids, so an id equal to one
  // of these would overwrite another value. These names clash only when equal: "Music" is taken,
  // "Music2" is not.
  static const char* const exact[] = {"countPlay", "totalTimePlay", "TotalGameTime", "adsKey", "UniqueGameString",
                                      "UpdateStartCoin", "Music", "Sound", "finish", "ZoomStatus",
                                      "BrightnessStatus", "Language"};
  static const char* const prefixes[] = {"Slot", "LastFileName", "AssetDelivery.", "PlayGames.", "network."};
  for (const char* k : exact)
    if (key == k) return true;
  // rfind with position 0 can match only at the start, so "Slot3" is taken and "MySlot" is not.
  for (const char* p : prefixes)
    if (key.rfind(p, 0) == 0) return true;
  return false;
}

// The two ids are checked independently, so one asset can give two problems.
void Achievement::validate(const Reporter& report) const {
  if (achievementID.empty()) report("achievementID", "an achievement needs an id");
  else if (TakenSettingsKey(achievementID))
    report("achievementID", "'" + achievementID + "' is already a settings key of the game");
  if (GooglePlayAchivIdFull.empty()) report("GooglePlayAchivIdFull", "an achievement needs its platform id");
}

namespace {

// Two achievements on one flag, or one platform id, would unlock each other.
void check_achievement_ids(Content&, const std::vector<CheckedAsset>& assets, ContentProblems& problems) {
  // Each map goes from an id to the first file that used it. They are separate because a settings
  // key and a platform id may be the same text without clashing.
  std::map<std::string, std::string> ids, platform_ids;
  for (const auto& [file, asset] : assets) {
    auto* a = dynamic_cast<const Achievement*>(asset.get());
    if (!a) continue;
    const std::pair<std::map<std::string, std::string>*, const std::string*> fields[] = {
        {&ids, &a->achievementID}, {&platform_ids, &a->GooglePlayAchivIdFull}};
    for (auto [seen, value] : fields) {
      // validate already reports an empty id; without this skip, two blanks would also count as
      // duplicates of each other.
      if (value->empty()) continue;
      // emplace leaves an existing entry alone, so later files are all compared with the first. If
      // A, B and C share an id, B and C are each reported, both naming A.
      auto [it, fresh] = seen->emplace(*value, file);
      if (!fresh)
        problems.add(file, seen == &ids ? "achievementID" : "GooglePlayAchivIdFull",
                     "'" + *value + "' is also the id of " + it->second);
    }
  }
}
// The constant exists for its initialiser, which adds the check during static initialisation.
const bool achievement_check = add_tree_check(&check_achievement_ids);

// The slot is attached to the world instead of being a global, so one world's manager is not found
// from another.
Handle<AchievementManager>& registered_manager(World& w) { return w.attachment<Handle<AchievementManager>>(); }
Handle<GooglePlayServiceInstance>& registered_service(World& w) {
  return w.attachment<Handle<GooglePlayServiceInstance>>();
}

// An argument that carries no asset, or an asset of another type, becomes null, which the Show
// methods ignore.
std::shared_ptr<Achievement> achievement_of(const Argument& a) { return std::dynamic_pointer_cast<Achievement>(a.asset); }

// A null label, or a component of neither type, is left alone, so panels may leave labels unbound.
void show_key(Component* label, const std::string& key) {
  if (auto* localized = dynamic_cast<LocalizedText*>(label)) {
    localized->SetKey(key);
    localized->RefreshString();
  } else if (auto* text = dynamic_cast<Text*>(label)) {
    // A plain label a designer bound shows the key itself.
    text->set_text(key);
  }
}

// The player's name and id reach the log, and the log goes out with error
// reports: enough to tell players apart, not to name one.
std::string masked(const std::string& s) {
  // Short texts are starred whole, since two visible letters would give them away. Longer ones
  // keep two and add at most six stars, which also hides the length: "abc" becomes "ab*" and
  // "lantern42" becomes "la******".
  if (s.size() <= 2) return std::string(s.size(), '*');
  return s.substr(0, 2) + std::string(std::min<std::size_t>(s.size() - 2, 6), '*');
}

}  // namespace

// ---- AchievementManager ----

AchievementManager* AchievementManager::Instance() {
  World* w = World::running();
  return w ? registered_manager(*w).get() : nullptr;
}

void AchievementManager::awake() {
  // A manager that is not kept returns with an empty achievements list, so it has nothing to load,
  // save or find.
  if (!keep_first_across_scenes(registered_manager(world()))) return;
  achievements = achievementsFull;
}

void AchievementManager::start() {
  // The order matters. Flags must be loaded before UnlockLocalAchievements reads them, and its
  // platform reports wait a frame, so Init has been called by then. The closing save writes a 0 or
  // 1 for each entry that has an id, including those with no stored flag yet.
  if (registered_manager(world()).get() != this) return;
  LoadAchievementProgress();
  UnlockLocalAchievements();
  if (GooglePlayServiceInstance* play = GooglePlayServiceInstance::Instance()) play->Init();
  SaveAchievementProgress();
}

void AchievementManager::on_destroy() {
  // The assets are shared with the registered manager: a second one that
  // goes at creation must leave their state alone, or the next unlock would
  // write every other flag back to 0.
  if (registered_manager(world()).get() != this) return;
  registered_manager(world()).reset();
  // Only the flags in memory are cleared, because the assets can outlive this manager. The stored
  // flags stay for the next manager to load.
  for (auto& a : achievements)
    if (a) a->isUnlocked = false;
}

// Matches by id, not by pointer, so another copy of the asset still leads to the manager's own
// entry. The first match wins.
std::shared_ptr<Achievement> AchievementManager::Find(const Achievement* achievement) const {
  if (!achievement) return nullptr;
  for (const auto& a : achievements)
    if (a && a->achievementID == achievement->achievementID) return a;
  return nullptr;
}

// Only a stored 1 means unlocked; a missing key falls back to 0.
void AchievementManager::LoadAchievementProgress() {
  const Settings& s = world().settings();
  // A flag stored as another kind reads as 0: locked.
  for (auto& a : achievements)
    if (a) a->isUnlocked = s.get_int(a->achievementID, 0) == 1;
}

// Writes the whole list, not just what changed. The flags must therefore be loaded before the
// first save, or stored unlocks would be replaced by 0.
void AchievementManager::SaveAchievementProgress() {
  Settings& s = world().settings();
  for (auto& a : achievements)
    if (a && !a->achievementID.empty()) s.set_int(a->achievementID, a->isUnlocked ? 1 : 0);
  s.save();
}

// These entries are already unlocked, so unlock() skips the save and the event and only reports to
// the platform. An unlock whose earlier report failed is thus sent again at the next start.
void AchievementManager::UnlockLocalAchievements() {
  for (auto& a : achievements)
    if (a && a->isUnlocked) UnlockAchievement(a);
}

void AchievementManager::UnlockAchievement(std::shared_ptr<Achievement> achievement) {
  if (!achievement) return;
  start_routine(unlock(std::move(achievement)));
}

// The achievement is taken by value so that the coroutine frame owns it across the wait; a
// reference could dangle once the caller returns.
Routine AchievementManager::unlock(std::shared_ptr<Achievement> achievement) {
  std::shared_ptr<Achievement> entry = Find(achievement.get());
  // Repeating an unlock fires no second event, though the platform report below is still sent. The
  // flag is set and saved before the event, so listeners see the unlocked state and it is already
  // stored.
  if (entry && !entry->isUnlocked) {
    entry->isUnlocked = true;
    SaveAchievementProgress();
    unlockAchivEvent.invoke(Argument::of(std::static_pointer_cast<Asset>(entry)));
  }
  co_await next_frame();
  // An achievement that is not in the manager's list ends here, neither saved nor reported.
  if (!entry) co_return;
  if (GooglePlayServiceInstance* play = GooglePlayServiceInstance::Instance()) play->UnlockAchiv(entry);
}

// Takes over an unlock the platform already has, so nothing is reported back, and with no event
// the pop-up stays quiet.
void AchievementManager::LocalSyncUnlock(std::shared_ptr<Achievement> achievement) {
  std::shared_ptr<Achievement> entry = Find(achievement.get());
  if (!entry) return;
  entry->isUnlocked = true;
  SaveAchievementProgress();
}

// Keys are deleted here, but the next save writes them back as 0. The platform is not told: an
// achievement completed there is unlocked again by the next sync.
void AchievementManager::ResetAchievements() {
  Settings& s = world().settings();
  for (auto& a : achievements) {
    if (!a) continue;
    a->isUnlocked = false;
    if (!a->achievementID.empty()) s.delete_key(a->achievementID);
  }
  s.save();
}

// The path of a click: the tile's AchievData calls this, and the event carries the achievement on
// to the details panel.
void AchievementManager::ClickOnAchivement(std::shared_ptr<Achievement> achievement) {
  onAchievement.invoke(Argument::of(std::static_pointer_cast<Asset>(std::move(achievement))));
}

// ---- GooglePlayServiceInstance ----

std::string GooglePlayServiceInstance::PackageId() { return LANTERN_PACKAGE_ID; }
// A non-empty build setting is used as it is; otherwise the store link is built from the package
// id.
std::string GooglePlayServiceInstance::ReviewUrl() {
  const std::string url = LANTERN_REVIEW_URL;
  return url.empty() ? "market://details?id=" + PackageId() + "&showAllReviews=true" : url;
}
std::string GooglePlayServiceInstance::DeveloperPlayerId() { return LANTERN_DEVELOPER_PLAYER_ID; }

// The developer id must be non-empty, or a build that sets none would match a user whose id is
// empty too.
bool GooglePlayServiceInstance::IsDeveloper(const PlayGamesUser& user, const std::string& developer_id) {
  return user.authenticated && !developer_id.empty() && user.id == developer_id;
}

GooglePlayServiceInstance* GooglePlayServiceInstance::Instance() {
  World* w = World::running();
  if (!w) return nullptr;
  if (GooglePlayServiceInstance* s = registered_service(*w).get()) return s;
  // Covers callers that arrive before the service has registered itself in awake.
  return w->find_object_of_type<GooglePlayServiceInstance>();
}

void GooglePlayServiceInstance::awake() {
  if (!keep_first_across_scenes(registered_service(world()))) return;
  // Only this choice makes the component create and own a service; with any other, it uses what
  // the world supplies.
  if (play_games_choice(world()) == "backend") {
    own_service_ = std::make_unique<BackendPlayGames>(world());
    set_play_games_service(world(), own_service_.get());
  }
}

void GooglePlayServiceInstance::on_destroy() {
  if (registered_service(world()).get() != this) return;
  registered_service(world()).reset();
  // The world was given a bare pointer to the service owned here, so it must be withdrawn before
  // this component's members are destroyed.
  if (own_service_) set_play_games_service(world(), nullptr);
}

PlayGamesService& GooglePlayServiceInstance::service() { return play_games_service(world()); }

// The sign-in at start is not interactive; OnManualAuth is the same path with interaction allowed.
// Both do nothing when disabled or already signed in.
void GooglePlayServiceInstance::Init() {
  if (!isEnable || service().IsAuthenticated()) return;
  service().SetDebugLog(true);
  authenticate(false);
}

void GooglePlayServiceInstance::OnManualAuth() {
  if (!isEnable || service().IsAuthenticated()) return;
  authenticate(true);
}

void GooglePlayServiceInstance::authenticate(bool interactive) {
  // The completion may arrive after this component is gone. The token dies with the component, so
  // it must be tested before anything reached through this is used.
  std::weak_ptr<int> alive = alive_;
  service().Authenticate(interactive, [this, alive](bool ok, const PlayGamesUser& user, const std::string& error) {
    if (alive.expired()) return;
    if (!ok && !error.empty()) log::info("Play Games sign-in: {0}", error);
    signed_in(ok, user);
  });
}

void GooglePlayServiceInstance::signed_in(bool ok, const PlayGamesUser& user) {
  // Follows the latest attempt, so a failed sign-in also clears an earlier success.
  isLogin = ok;
  if (!ok) {
    log::warning("PLAY SERVICE FALSE");
    return;
  }
  log::warning("PLAY name: {0}", masked(user.userName));
  log::warning("PLAY id: {0}", masked(user.id));
  log::warning("PLAY auth: {0}", user.authenticated ? "True" : "False");
  log::warning("PLAY state: {0}", user.state);
  // The name is whatever the player chose; only the stable id tells the
  // developer's account.
  if (IsDeveloper(user, DeveloperPlayerId())) onDevLogin.invoke();
  // Runs after each successful sign-in, so unlocks earned while signed out reach the platform
  // here.
  SyncryAchivFromSteam();
}

void GooglePlayServiceInstance::UnlockAchiv(std::shared_ptr<Achievement> achievement) {
  if (!isEnable || !achievement) return;
  const std::string id = achievement->GooglePlayAchivIdFull;
  std::weak_ptr<int> alive = alive_;
  // The callback holds its own copy of the id and does not touch the component. A refusal is only
  // logged: the local flag stays set, and a later start or sync reports it again.
  service().ReportProgress(id, 100.0, [id, alive](bool ok, const std::string& error) {
    if (alive.expired()) return;
    log::info("Google -> Achive unlock: {0}", id);
    if (!ok) log::warning("Play Games did not take the unlock of {0}: {1}", id, error);
  });
}

void GooglePlayServiceInstance::SyncryAchivFromSteam() {
  std::weak_ptr<int> alive = alive_;
  service().LoadAchievements([this, alive](const std::optional<std::vector<PlayGamesAchievement>>& list,
                                           const std::string& error) {
    if (alive.expired()) return;
    // No list means the load failed, while an empty one means there is nothing to compare. Neither
    // changes a flag.
    if (!list) {
      log::warning("Play Games achievements not loaded: {0}", error);
      log::info("No achievements returned");
      return;
    }
    if (list->empty()) {
      log::info("No achievements returned");
      return;
    }
    log::info("Got {0} achievement instances", list->size());
    // Looked up when the answer arrives, because the manager may have changed or gone during the
    // load.
    AchievementManager* manager = AchievementManager::Instance();
    if (!manager) return;
    for (const PlayGamesAchievement& remote : *list) {
      std::shared_ptr<Achievement> local;
      for (const auto& a : manager->achievements)
        if (a && !a->GooglePlayAchivIdFull.empty() && a->GooglePlayAchivIdFull == remote.id) local = a;
      if (!local) continue;
      log::info("Local achiv check: {0}, id: {1}, localStatus: {2}, Google Status: {3}", local->name(), remote.id,
                local->isUnlocked ? "True" : "False", remote.completed ? "True" : "False");
      // Unlocks only spread. Unlocked here but not there is reported; completed there but not here
      // is taken over; equal states do nothing. Neither side is ever locked again, so the sync can
      // be repeated freely.
      if (local->isUnlocked && !remote.completed) UnlockAchiv(local);
      else if (!local->isUnlocked && remote.completed) manager->LocalSyncUnlock(local);
    }
  });
}

void GooglePlayServiceInstance::ShowAchivUI() { service().ShowAchievementsUI(); }

void GooglePlayServiceInstance::OpenPlayMarketGameForRaiting() {
  std::string why;
  if (!world().get<SystemShell>().try_open_url("market://details?id=" + PackageId(), &why))
    log::info("Unable to open store: {0}", why);
}

void GooglePlayServiceInstance::ShowReviewApp() { start_routine(review()); }

namespace {
// A review step's completion as an awaitable: failed with the error's name.
Async<bool> review_step(void (PlayGamesService::*step)(PlayGamesService::ReviewDone), PlayGamesService& service) {
  // The callback keeps one copy and the caller awaits another, so copies of an Async must share
  // one state. The step is a member pointer, which lets request and launch use the same wrapper;
  // an empty error means success.
  Async<bool> result;
  (service.*step)([result](const std::string& error) mutable {
    if (error.empty()) result.complete(true);
    else result.fail(error);
  });
  return result;
}
}  // namespace

Routine GooglePlayServiceInstance::review() {
  log::info("Start Review In App");
  Async<bool> request = review_step(&PlayGamesService::RequestReviewFlow, service());
  co_await request;
  log::info("ShowReviewInApp -> launchFlowOperation: {0}", request.ready() ? "True" : "False");
  // The wait ends on failure as well as success, so the outcome has to be tested. A failed request
  // leaves before the launch and without onShowRaiting, whereas a failed launch still reaches that
  // event.
  if (request.failed()) {
    log::warning("Show Review err 1: {0}", request.error());
    co_return;
  }
  Async<bool> launch = review_step(&PlayGamesService::LaunchReviewFlow, service());
  co_await launch;
  log::info("ShowReviewInApp -> launchFlowOperation: {0}", launch.ready() ? "True" : "False");
  if (launch.failed()) {
    log::warning("Show Review err 2: {0}", launch.error());
  } else {
    // Our review flow is the store's review page.
    std::string why;
    if (!world().get<SystemShell>().try_open_url(ReviewUrl(), &why)) log::info("Unable to open store: {0}", why);
  }
  // The flow has completed either way.
  onShowRaiting.invoke();
}

// ---- UI ----

void AchievData::ClickOnAchiv() {
  if (AchievementManager* m = AchievementManager::Instance()) m->ClickOnAchivement(achievements);
}

void AchievementUI::on_enable() {
  // A manager bound by the designer takes precedence over the registered one.
  AchievementManager* manager = achievementManager.get() ? achievementManager.get() : AchievementManager::Instance();
  GameObject* parent = achievementsParent.get();
  GameObject* tmpl = achievementTemplate.get();
  if (!manager || !parent || !tmpl) return;
  for (const auto& a : manager->achievements) {
    if (!a) continue;
    GameObject* tile = world().instantiate(*tmpl, parent);
    // Named after its achievement, so a script can tap one.
    tile->set_name(a->name());
    tile->set_active(true);
    // The sprite is chosen as the tile is built, so an unlock while the screen is open shows when
    // it is next enabled.
    if (Image* image = tile->get_component<Image>()) image->set_sprite(a->CurrentSprite());
    // This link is what a click on the tile sends to the manager.
    if (AchievData* data = tile->get_component<AchievData>()) data->achievements = a;
  }
}

// Undoes on_enable, so reopening the screen does not double the tiles. Every child of the parent
// goes, whoever made it, so the template and anything lasting must be kept elsewhere.
void AchievementUI::on_disable() {
  GameObject* parent = achievementsParent.get();
  if (!parent) return;
  // The children are collected first, so destroying them cannot shift the indexes being walked.
  std::vector<GameObject*> tiles;
  for (std::size_t i = 0; i < parent->child_count(); ++i) tiles.push_back(parent->child(i));
  for (GameObject* tile : tiles) world().destroy(tile);
}

void AchievementListener::listen(AchievementManager* designer_set, Event AchievementManager::*event, Heard heard) {
  // Dropping the earlier subscription first means listening twice never leaves two listeners
  // behind.
  stop();
  AchievementManager* manager = designer_set ? designer_set : AchievementManager::Instance();
  if (!manager) return;
  // The manager is remembered so that stop() removes the listener from the one it was added to,
  // even if another has registered since.
  manager_.reset(manager);
  event_ = event;
  id_ = (manager->*event).add_listener([heard = std::move(heard)](const Argument& a) { heard(achievement_of(a)); });
}

void AchievementListener::stop() {
  // If the manager has already gone there is nothing to remove. Stopping twice, or before
  // listening, does nothing.
  if (AchievementManager* m = manager_.get(); m && event_) (m->*event_).remove_listener(id_);
  manager_.reset();
  event_ = nullptr;
}

// The callback captures this, so it must not outlast the enabled period; on_disable removes it.
void AchievementShowMore::on_enable() {
  listener_.listen(achievementManager.get(), &AchievementManager::onAchievement,
                   [this](std::shared_ptr<Achievement> a) { Show(std::move(a)); });
}

void AchievementShowMore::Show(std::shared_ptr<Achievement> achievement) {
  if (!achievement) return;
  GameObject* panel = infoObject.get();
  // The panel is hidden while its contents change and shown once they are complete. A click while
  // it is open therefore closes and reopens it. Label keys come from the id: "first_win" looks up
  // "first_win.Title".
  if (panel) panel->set_active(false);
  show_key(title.get(), achievement->achievementID + ".Title");
  show_key(description.get(), achievement->achievementID + ".Description");
  if (Image* image = achivImage.get()) image->set_sprite(achievement->CurrentSprite());
  show_key(status.get(), achievement->isUnlocked ? "Achves.Active" : "Achives.Deactive");
  if (panel) panel->set_active(true);
}

void AchievementShowAfterTake::on_enable() {
  // Only a fresh unlock fires this event. Flags loaded at start and those taken over from the
  // platform do not, so they raise no pop-up.
  listener_.listen(achievementManager.get(), &AchievementManager::unlockAchivEvent,
                   [this](std::shared_ptr<Achievement> a) { Show(std::move(a)); });
}

void AchievementShowAfterTake::Show(std::shared_ptr<Achievement> achievement) {
  if (!achievement) return;
  if (Image* image = achiveImage.get()) image->set_sprite(achievement->unlockedSprite);
  achievementShow.invoke();
}

void AchievementUnlocker::UnlockAchievement() {
  // The object's name is logged so that the unassigned component can be found in the scene.
  if (!achievement) {
    log::warning("Achievement is not assigned: ");
    log::warning("{0}", game_object()->name());
    return;
  }
  if (AchievementManager* m = AchievementManager::Instance()) m->UnlockAchievement(achievement);
}

void CheckLastAchives::CheckLastAchivesEvent() { checkLastAchiveEvent.invoke(); }

void CheckLastAchives::OnFinishMiniGame() {
  SceneManipulator* scenes = SceneManipulator::Manipulator();
  // Scenes 0 and 1 do not fire the event, nor does a missing manipulator.
  if (scenes && scenes->_CurrentScene > 1) onFailAchive.invoke();
}

}  // namespace lantern
