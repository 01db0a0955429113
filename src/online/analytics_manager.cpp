/*
 * Turns game moments into analytics events on two channels. AnalyticsManager, held in one slot per
 * world, records to the platform channel and mirrors many events to the Discord chat;
 * FirebaseAnalityc subscribes to the coin, ad and config callbacks and records to the firebase
 * channel once firebaseInit is set. Both go through record_analytics, which attaches the player
 * id.
 */
#include "online/analytics_manager.h"

#include "core/event_channels.h"
#include "economy/ad_adapters.h"
#include "economy/key_static.h"
#include "inventory/item.h"
#include "online/backend_session.h"
#include "online/cloud_code.h"
#include "online/discord.h"
#include "online/remote_settings.h"
#include "platform/engine/world.h"
#include "platform/services/analytics.h"
#include "platform/store/log.h"
#include "scenes/scene_manipulator.h"

namespace lantern {

namespace {

// awake, on_destroy and instance share this slot; the manager it holds is the one instance
// returns.
Handle<AnalyticsManager>& registered_manager(World& w) { return w.attachment<Handle<AnalyticsManager>>(); }

void chat(AnalyticName kind, int level, const std::string& name) {
  // No chat line without a DiscordManager; the platform event is recorded regardless.
  if (DiscordManager::Instance()) DiscordNotification::SendEvent(kind, level, name);
}

}  // namespace

void record_analytics(World& w, const char* channel, const std::string& name, const nlohmann::json& params) {
  AnalyticsService::of(w).record(channel, name, params, BackendSession::of(w).player_id());
}

// Counts UTF-8 code points, not bytes: after each lead byte the inner loop swallows the
// continuation bytes (10xxxxxx), so a cut never splits a letter. Two characters of "Дом" come back
// as the four bytes of "До"; a text shorter than n is returned whole.
std::string cut_characters(const std::string& text, std::size_t n) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < text.size() && count < n; ++count) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

LANTERN_REGISTER(AnalyticsManager) {
  LANTERN_OP(OnStartNewGame);
  LANTERN_OP(OnResumeGame);
  LANTERN_OP(OnMainMenuExitToHome);
  LANTERN_OP(StartLevel);
  LANTERN_OP(CompletedLevel);
  LANTERN_OP(CompleteGame);
  LANTERN_OP(InteractiveObjectInvoke);
  LANTERN_OP(OnMainMenuClick);
  LANTERN_OP(OnMainMenuContiniue);
  // Content passes a game event asset or a name.
  t.op("LogEvent", Argument::Kind::Text, [](AnalyticsManager& m, const Argument& a) {
    // An argument without a GameEvent asset, including a null one, falls through to the text.
    if (auto e = std::dynamic_pointer_cast<GameEvent>(a.asset)) m.LogEvent(*e);
    else m.LogEvent(a.s);
  });
}

AnalyticsManager* AnalyticsManager::instance() {
  World* w = World::running();
  if (!w) return nullptr;
  Handle<AnalyticsManager>& slot = registered_manager(*w);
  // Searches the world only while the slot is empty and keeps the find for later calls; with no
  // manager in the world the result is null.
  if (!slot.get()) slot.reset(w->find_object_of_type<AnalyticsManager>());
  return slot.get();
}

void AnalyticsManager::awake() {
  // A further manager stops here, so it neither provides Analytics nor listens for quit, and a
  // quit is reported once.
  if (!keep_first_across_scenes(registered_manager(world()))) return;
  analytics_token_ = world().provide<Analytics>(this);
  // The installation id every batch names.
  CloudCodeManager(world()).GetOrCreateUniqueString();
  quit_listener_ = world().add_quit_listener([this] {
    // Recorded ahead of quit_try, so the event is already with the service when that runs.
    platform(StandardEvents::GameOver);
    AnalyticsService::of(world()).quit_try(2);
  });
}

void AnalyticsManager::start() {
  if (registered_manager(world()).get() == this) platform(StandardEvents::GameStart);
}

void AnalyticsManager::on_destroy() {
  // A surplus manager must not empty the slot or remove a listener: both belong to the registered
  // one.
  if (registered_manager(world()).get() != this) return;
  registered_manager(world()).reset();
  world().remove_listener(quit_listener_);
}

int AnalyticsManager::level() const {
  SceneManipulator* m = SceneManipulator::Manipulator();
  // -1 stands for no scene manipulator, so events sent without one carry level_index -1.
  return m ? m->_CurrentScene : -1;
}

void AnalyticsManager::platform(const std::string& name, const nlohmann::json& params) {
  record_analytics(world(), "platform", name, params);
}

void AnalyticsManager::OnStartNewGame() {
  // Same name as the event start() records, so one launch followed by a new game gives two
  // GameStart events.
  platform(StandardEvents::GameStart);
  chat(AnalyticName::START_NEW_GAME, -1, "");
}

void AnalyticsManager::OnResumeGame() {
  platform("ResumeGame");
  chat(AnalyticName::RESUME_GAME, -1, "");
}

void AnalyticsManager::OnMainMenuExitToHome() {
  platform(StandardEvents::LevelQuit, {{"level_index", level()}});
  chat(AnalyticName::EXIT_TO_MAINMENU, level(), "");
}

void AnalyticsManager::OnAddingItemAnalitic(const Item& item) {
  platform("AddItem", {{"level_index", level()}, {"NameItem", item.Name()}});
  chat(AnalyticName::ADD_ITEM, level(), item.Name());
}

void AnalyticsManager::OnRemoveItemAnalitic(const Item& item) {
  platform("RemoveItem", {{"level_index", level()}, {"NameItem", item.Name()}});
  chat(AnalyticName::REMOVE_ITEM, level(), item.Name());
}

void AnalyticsManager::InteractiveObjectInvoke(const std::string& name) {
  platform("InteractiveObject", {{"level_index", level()}, {"Name", name}});
  chat(AnalyticName::INTERACTIVE_OBJECT, level(), name);
}

void AnalyticsManager::StartLevel() {
  const int lvl = level();
  platform(StandardEvents::LevelStart, {{"level_index", lvl}});
  // Levels 0 and -1 reach the platform channel but not the chat.
  if (lvl > 0) chat(AnalyticName::START_LEVEL, lvl, "");
}

void AnalyticsManager::CompletedLevel() {
  platform(StandardEvents::LevelComplete, {{"level_index", level()}});
  chat(AnalyticName::COMPLETED_LEVEL, level(), "");
}

void AnalyticsManager::CompleteGame(float minutes) {
  // The quit listener records GameOver too, without a level_index, so the parameter tells a
  // finished game from a closed one.
  platform(StandardEvents::GameOver, {{"level_index", level()}});
  platform("GameCompleted", {{"totalTimeGame", minutes}});
}

// Reported under the same name as the whole game's time: dashboards tell the
// two apart by their parameters.
void AnalyticsManager::TimeLevel(float minutes, int lvl) {
  // Uses the lvl it is given, not level(), so the time can belong to a level already left.
  platform("GameCompleted", {{"totalTimeLevel", minutes}, {"level_index", lvl}});
}

void AnalyticsManager::LogEvent(const GameEvent& gameEvent) {
  platform(gameEvent.name(), {{"level_index", level()}});
  chat(AnalyticName::OTHER_EVENT, level(), gameEvent.name());
}

void AnalyticsManager::LogEvent(const std::string& name) {
  platform(name, {{"level_index", level()}});
  chat(AnalyticName::OTHER_EVENT, level(), name);
}

LANTERN_REGISTER(FirebaseAnalityc) {}

void FirebaseAnalityc::LogEvent(const std::string& name) {
  // Events raised before firebaseInit is set are dropped, not queued.
  if (!FirebaseStatic::of(world()).firebaseInit) return;
  record_analytics(world(), "firebase", name);
}

void FirebaseAnalityc::PostScore(int delta) {
  if (!FirebaseStatic::of(world()).firebaseInit) return;
  record_analytics(world(), "firebase", StandardEvents::PostScore, {{"score", delta}});
}

void FirebaseAnalityc::LoadScene(int scene) {
  SceneManipulator* m = SceneManipulator::Manipulator();
  std::string name = m && m->_currentSceneReference ? m->_currentSceneReference->name() : std::string();
  for (char& c : name)
    if (c == ' ') c = '_';
  // Cuts after the spaces are replaced: "Dark Old House" becomes "Dark_Old_House", then
  // "Dark_Old".
  name = cut_characters(name, 8);
  if (!FirebaseStatic::of(world()).firebaseInit) return;
  // Two events per load: LevelUp with the scene number passed in, then one named after the current
  // scene reference.
  record_analytics(world(), "firebase", StandardEvents::LevelUp, {{"level", scene}});
  log::info("FIREBASE SCENE NAME: " + name);
  record_analytics(world(), "firebase", name);
}

// Subscribed with this component as the receiver, so a raise after it has
// gone skips it instead of reaching freed memory.
void FirebaseAnalityc::awake() {
  CloudCodeManager(world()).GetOrCreateUniqueString();
  World& w = world();
  // The lambda keeps the bare event pointer, so callers must pass text that lives as long as the
  // subscription; string literals do.
  auto plain = [this](CallbackList& list, const char* event) {
    list.add(this, event, [this, event] { LogEvent(event); });
  };
  KeyStatic& keys = KeyStatic::of(w);
  plain(keys.AppodealEnable, "Enable_Appodeal");
  plain(keys.AdmobEnable, "Enable_AdMob");
  // Carries a flag, which picks one of two event names instead of being sent as a parameter.
  keys.CheckAdsEnable.add(this, "CheckAdsEnable",
                          [this](bool on) { LogEvent(on ? "Enable_CheckAds_Enable" : "Enable_CheckAds_Disable"); });
  plain(keys.KeyUsedScene, "Coin_Used_Scene");
  plain(keys.KeyUsedMainHelp, "Coin_Used_MainHelp");
  plain(keys.KeysShowWindowsNoAds, "Coin_KeysShowWindows_NoAds");
  plain(keys.KeysShowWindowsGetCoin, "Coin_ShowWindows_GetCoin");
  plain(keys.KeysClickOnGetCointConfirm, "Coin_ClickOnGetCointConfirm");
  plain(keys.KeysNoAdsAfterGetCoin, "Coin_NoAdsAfterConfirm");
  // The coin change is sent as the score: a delta of -5 is recorded as score -5.
  keys.UpdateCoinOneAttempt.add(this, "UpdateCoinOneAttempt", [this](int delta) { PostScore(delta); });
  keys.KeyLoadSceneAsync.add(this, "KeyLoadSceneAsync", [this](int scene) { LoadScene(scene); });

  StaticAdmob& admob = StaticAdmob::of(w);
  plain(admob.RewarderStartLoaded, "Rewarded_StartLoaded");
  plain(admob.RewarderLoadedAdSuccess, "Rewarded_LoadedAdSuccess");
  plain(admob.RewarderLoadedAdFail, "Rewarded_LoadedAdFail");
  plain(admob.RewardedShowSuccess, "Rewarded_ShowSuccess");
  plain(admob.RewardedClicked, "Rewarded_Clicked");
  plain(admob.RewardedCloseAdsSucces, "Rewarded_CloseAdsSucces");
  plain(admob.RewardedOpenAdsFail, "Rewarded_OpenAdsFail");
  plain(admob.InterstisStartLoaded, "Interstis_StartLoaded");
  // Logs before LogEvent tests firebaseInit, so the line appears even when the event is dropped.
  admob.InterstisLoadedAdSuccess.add(this, "Interstis_LoadedAdSuccess", [this] {
    log::info("FIREBASE: >>> Interstis_LoadedAdSuccess");
    LogEvent("Interstis_LoadedAdSuccess");
  });
  admob.InterstisLoadedAdFail.add(this, "Interstis_LoadedAdFail", [this] {
    log::info("FIREBASE: >>> Interstis_LoadedAdFai");
    LogEvent("Interstis_LoadedAdFail");
  });
  admob.InterstisShowSuccess.add(this, "Interstis_ShowSuccess", [this] {
    // Tested ahead of the log line here, so the line appears only when the event goes on to be
    // recorded; LogEvent repeats the test.
    if (!FirebaseStatic::of(world()).firebaseInit) return;
    log::info(">> Firebase Event -> Interstis_ShowSucces");
    LogEvent("Interstis_ShowSuccess");
  });
  plain(admob.InterstisClicked, "Interstis_Clicked");
  plain(admob.InterstisCloseAdsSucces, "Interstis_CloseAdsSucces");
  plain(admob.InterstisOpenAdsFail, "Interstis_OpenAdsFail");

  AppodealStatic& appodeal = AppodealStatic::of(w);
  plain(appodeal.AppodealInitEvent, "Appodeal_Init");
  plain(appodeal.AppodealRewarderLoaded, "Appodeal_Rewarder_Loaded");
  plain(appodeal.AppodealRewarderFailLoaded, "Appodeal_Rewarder_FailLoaded");
  plain(appodeal.AppodealRewarderShow, "Appodeal_Rewarder_Show");
  plain(appodeal.AppodealRewarderShowFail, "Appodeal_Rewarder_ShowFail");
  plain(appodeal.AppodealRewarderFinish, "Appodeal_Rewarder_Finish");
  plain(appodeal.AppodealInterStishLoaded, "Appodeal_Inter_Loaded");
  plain(appodeal.AppodealInterStishFailLoaded, "Appodeal_Inter_FailLoaded");
  plain(appodeal.AppodealInterStishShow, "Appodeal_Inter_Show");
  plain(appodeal.AppodealInterStishShowFail, "Appodeal_Inter_ShowFail");
  plain(appodeal.AppodealInterStishFinihsh, "Appodeal_Inter_Finihsh");

  FirebaseStatic& firebase = FirebaseStatic::of(w);
  // Config results pass the same firebaseInit test, so one raised before it is set leaves no
  // event.
  plain(firebase.Config_Success, "Config_Seccess");
  plain(firebase.Config_Failure, "Config_Fail");
  plain(firebase.Config_Cancel, "Config_Cancel");
}

}  // namespace lantern
