/*
 * Runs the achievement manager and the Play Games service in a stepped world and reads the outcome
 * from three places: the settings flags, the log and the stored play document. A typical test
 * seeds settings or the document, calls boot(), then calls the manager or service and steps frames
 * until the answers are in. Seeding comes first because the start itself reports local unlocks and
 * compares them with the platform. The later tests attach interface components to the same world
 * and follow an unlock or a click through to them.
 */
#include <gtest/gtest.h>

#include "achievements_fixture.h"
#include "contracts/shell.h"
#include "platform/services/play_games.h"
#include "platform/ui/graphic.h"
#include "scenes/scene_manipulator.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

class Achievements : public AchievementWorld {
 protected:
  void SetUp() override {
    AchievementWorld::SetUp();
    make_assets({"a_first", "a_second", "a_third"});
  }
  // Frames until the platform's completions have arrived.
  void settle(int frames = 5) {
    // Platform answers come through callbacks as the world steps, so an assertion on a log line or
    // the play document needs these frames first.
    for (int i = 0; i < frames; ++i) world_->step();
  }
  int unlock_events_ = 0;
  // Counts from the moment of the call, so it has to follow boot(), and unlocks raised before it
  // do not show in unlock_events_.
  void count_unlocks() {
    manager_->unlockAchivEvent.add_listener([this](const Argument&) { ++unlock_events_; });
  }
};

TEST_F(Achievements, AFirstRunWritesEveryFlagAsZeroAndKeepsOtherKeys) {
  world_->settings().set_int("Music", 1);
  world_->settings().set_string("a_second", "yes");  // not an integer: locked
  boot();
  for (const char* id : {"a_first", "a_second", "a_third"}) EXPECT_EQ(flag(id), 0) << id;
  EXPECT_EQ(world_->settings().get_int("Music"), 1);
  // Written to disk, not only in memory.
  Settings reread(world_->settings().file());
  // The default of -1 tells a missing key from a stored 0: had the start kept the zeros in memory
  // only, this would read -1.
  EXPECT_EQ(reread.get_int("a_third", -1), 0);
}

TEST_F(Achievements, AnUnlockRaisesOneEventSavesAndIsReportedEachTime) {
  boot();
  settle();
  count_unlocks();
  manager_->UnlockAchievement(assets_[1]);
  settle();
  // The repeat raises no second event but is still sent to the platform, which is why one event
  // stands against two report lines below.
  manager_->UnlockAchievement(assets_[1]);
  settle();
  EXPECT_EQ(unlock_events_, 1);
  EXPECT_EQ(flag("a_second"), 1);
  EXPECT_EQ(flag("a_first"), 0);
  EXPECT_EQ(count("Google -> Achive unlock: pg_a_second"), 2u);
  // Comparing the whole object also shows that no other id was written, and that the repeated
  // report left a single entry.
  EXPECT_EQ(play_doc()["achievements"], nlohmann::json({{"pg_a_second", true}}));
}

TEST_F(Achievements, WithThePlatformOffUnlocksStayLocalAndThePopUpStillShows) {
  // The second argument leaves the platform off. The reconcile test below starts the same way and
  // then sets isEnable by hand.
  boot(true, false);
  count_unlocks();
  manager_->UnlockAchievement(assets_[0]);
  settle();
  EXPECT_EQ(unlock_events_, 1);
  EXPECT_EQ(flag("a_first"), 1);
  EXPECT_FALSE(play_games_service(*world_).IsAuthenticated());
  EXPECT_EQ(count_starting("Google -> Achive unlock"), 0u);
  // The file is created by a report that the platform accepts, so its absence shows that nothing
  // was written behind the log's back.
  EXPECT_FALSE(std::filesystem::exists(play_file()));
}

TEST_F(Achievements, ARefusedSignInIsLoggedAndChangesNothing) {
  world_->settings().set_int("a_first", 1);
  world_->settings().set_int("PlayGames.SignInRefused", 1);
  // a_third is completed only on the platform. If the reconcile ran in spite of the refusal, it
  // would adopt this and the flag checked below would turn to 1.
  write_play_doc(R"({"achievements": {"pg_a_third": true}})");
  boot();
  settle();
  EXPECT_EQ(count("PLAY SERVICE FALSE"), 1u);
  EXPECT_FALSE(service_->isLogin);
  EXPECT_EQ(flag("a_third"), 0);
  // The start re-reports the local unlock, which the signed-out platform refuses.
  EXPECT_TRUE(log_.contains("did not take the unlock of pg_a_first: not signed in", LogType::Warning));
  // The document still holds just the seeded entry, so the refused report of pg_a_first did not
  // reach it.
  EXPECT_EQ(play_doc()["achievements"], nlohmann::json({{"pg_a_third", true}}));
}

TEST_F(Achievements, TheReconcileReportsLocalUnlocksAndAdoptsRemoteOnesWithoutAPopUp) {
  // local x remote: a_first only local, a_second only remote, a_third both;
  // an id no asset has is skipped.
  make_assets({"a_first", "a_second", "a_third", "a_fourth"});
  world_->settings().set_int("a_first", 1);
  world_->settings().set_int("a_third", 1);
  write_play_doc(R"({"achievements": {"pg_a_first": false, "pg_a_second": true, "pg_a_third": true,
                                      "pg_a_fourth": false, "pg_unknown": true}})");
  world_->settings().set_string("PlayGames.PlayerName", "Somebody");
  boot(true, false);
  count_unlocks();
  settle();
  // Signed in by hand, so nothing was reported before the reconcile.
  service_->isEnable = true;
  service_->OnManualAuth();
  settle();
  // a_second went from locked to unlocked during the reconcile, yet no event was raised: adopting
  // a remote completion sets the flag without announcing it.
  EXPECT_EQ(unlock_events_, 0);
  // One row for each combination of local and remote state. The resulting flag is the OR of the
  // two: a_first (1, 0), a_second (0, 1) and a_third (1, 1) end at 1, a_fourth (0, 0) stays 0.
  const struct {
    const char* id;
    int flag;
    const char* line;
  } table[] = {
      {"a_first", 1, "Local achiv check: a_first, id: pg_a_first, localStatus: True, Google Status: False"},
      {"a_second", 1, "Local achiv check: a_second, id: pg_a_second, localStatus: False, Google Status: True"},
      {"a_third", 1, "Local achiv check: a_third, id: pg_a_third, localStatus: True, Google Status: True"},
      {"a_fourth", 0, "Local achiv check: a_fourth, id: pg_a_fourth, localStatus: False, Google Status: False"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(flag(row.id), row.flag) << row.id;
    EXPECT_EQ(count(row.line), 1u) << row.line;
  }
  // The platform's list has five entries, but only the four with a matching asset get a check
  // line; pg_unknown makes the difference.
  EXPECT_EQ(count("Got 5 achievement instances"), 1u);
  EXPECT_EQ(count_starting("Local achiv check: "), 4u);
  // The comma matters: a check line prints the platform id followed by ", localStatus", so this
  // pattern would match such a line for the unknown id.
  EXPECT_FALSE(log_.contains("pg_unknown, "));
  // Only the local-only unlock went out.
  EXPECT_EQ(count_starting("Google -> Achive unlock: "), 1u);
  EXPECT_EQ(play_doc()["achievements"]["pg_a_first"], true);
  // The player's name and id reach the log masked.
  EXPECT_EQ(count("PLAY name: So******"), 1u);
  EXPECT_EQ(count("PLAY id: lo******"), 1u);
  EXPECT_FALSE(log_.contains("Somebody"));
}

TEST_F(Achievements, AReturnToBootDestroysTheSecondsAndKeepsEveryFlag) {
  boot();
  settle();
  manager_->UnlockAchievement(assets_[0]);
  settle();
  // Builds a second Boot scene with its own service and manager beside the first pair, as a return
  // to the start scene would.
  Scene& again = world_->create_scene("Boot", 0);
  auto* second_play = world_->create_object("Play", &again)->add_component<GooglePlayServiceInstance>();
  GameObject* o = world_->create_object("Achievements", &again);
  auto* second = o->add_component<AchievementManager>();
  (void)second_play;
  (void)second;
  settle();
  // The first pair must stay the one Instance() returns. If a newcomer took over, unlocks made
  // through manager_ and those made through Instance() would go to different objects.
  EXPECT_EQ(AchievementManager::Instance(), manager_);
  EXPECT_EQ(GooglePlayServiceInstance::Instance(), service_);
  EXPECT_TRUE(assets_[0]->isUnlocked);
  manager_->UnlockAchievement(assets_[1]);
  settle();
  EXPECT_EQ(flag("a_first"), 1);
  EXPECT_EQ(flag("a_second"), 1);
}

// The user must be signed in and the id must equal a non-empty developer id. The third row guards
// the empty case, where "" equals "" and an unset developer id would otherwise match a user
// without an id. The fourth has the right id but is not signed in.
TEST(DeveloperLogin, OnlyTheStablePlayerIdCounts) {
  const struct {
    PlayGamesUser user;
    const char* developer;
    bool is;
  } table[] = {
      {{"Anyone", "dev-7", true, "Online"}, "dev-7", true},
      {{"dev-7", "p-1", true, "Online"}, "dev-7", false},  // a name chosen to look like the developer
      {{"Anyone", "", true, "Online"}, "", false},
      {{"Anyone", "dev-7", false, "Offline"}, "dev-7", false},
  };
  for (const auto& row : table)
    EXPECT_EQ(GooglePlayServiceInstance::IsDeveloper(row.user, row.developer), row.is) << row.user.userName;
}

TEST_F(Achievements, ResetDeletesOnlyTheFlags) {
  world_->settings().set_int("a_first", 1);
  world_->settings().set_int("ZoomStatus", 2);
  boot();
  manager_->ResetAchievements();
  // has_flag() is used rather than flag() because a reset removes the keys. A flag rewritten as 0
  // would read as locked but still be present.
  for (const char* id : {"a_first", "a_second", "a_third"}) EXPECT_FALSE(has_flag(id)) << id;
  // The asset carries its own copy of the state, which the reset has to clear along with the
  // stored key.
  EXPECT_FALSE(assets_[0]->isUnlocked);
  EXPECT_EQ(world_->settings().get_int("ZoomStatus"), 2);
}

// The flow has two steps, a request and a launch, and each can be scripted to fail. onShowRaiting
// fires once the request has succeeded, so a failed launch still counts 1 while a failed request
// counts 0. The store address is opened only when both succeed.
TEST_F(Achievements, TheReviewFlowLogsEachFailedStep) {
  const struct {
    const char* request_error;
    const char* launch_error;
    const char* warning;
    int shown;
  } table[] = {
      {"", "", nullptr, 1},
      {"NoReviewService", "", "Show Review err 1: NoReviewService", 0},
      {"", "PlayStoreNotFound", "Show Review err 2: PlayStoreNotFound", 1},
  };
  for (const auto& row : table) {
    // Each row gets a new world, so no setting or listener carries over. The log belongs to the
    // fixture and outlives the world, hence the separate clear.
    make_world();
    log_.clear();
    world_->settings().set_string("PlayGames.ReviewRequestError", row.request_error);
    world_->settings().set_string("PlayGames.ReviewLaunchError", row.launch_error);
    boot();
    int shown = 0;
    service_->onShowRaiting.add_listener([&] { ++shown; });
    service_->ShowReviewApp();
    settle();
    EXPECT_EQ(count("Start Review In App"), 1u);
    EXPECT_EQ(shown, row.shown) << row.request_error << row.launch_error;
    // The first row expects no warning and holds a null pointer. The guard also keeps back() from
    // being called on a list that may be empty.
    if (row.warning) {
      EXPECT_EQ(log_.of(LogType::Warning).back(), row.warning);
    }
    const bool opened = log_.contains("Open URL: market://details?id=" + GooglePlayServiceInstance::PackageId());
    EXPECT_EQ(opened, row.warning == nullptr);
  }
}

TEST_F(Achievements, TheStorePageOpensOrTellsWhyNot) {
  boot();
  service_->OpenPlayMarketGameForRaiting();
  EXPECT_EQ(count("Open URL: market://details?id=" + GooglePlayServiceInstance::PackageId()), 1u);
  // Stands in for the system shell and refuses each address. The text it writes to why must turn
  // up in the logged warning.
  struct Refusing : SystemShell {
    bool try_open_url(const std::string&, std::string* why) override {
      *why = "no handler for market links";
      return false;
    }
  } shell;
  // The shell is declared before the token, so it is destroyed after it; swapping the two would
  // let the token outlive the object it was given for.
  ServiceToken token = world_->provide<SystemShell>(&shell);
  service_->OpenPlayMarketGameForRaiting();
  EXPECT_EQ(count("Unable to open store: no handler for market links"), 1u);
}

TEST_F(Achievements, UnlockersAndTheLastAchievementCheck) {
  boot();
  settle();
  count_unlocks();
  GameObject* o = world_->create_object("Stove", scene_);
  auto* empty = o->add_component<AchievementUnlocker>();
  // Clears the lines of the start, so that the exact comparison below sees just the warnings of
  // the unassigned unlocker.
  log_.clear();
  empty->UnlockAchievement();
  settle();
  // The message and the name of the object arrive as two separate warnings, in this order.
  EXPECT_EQ(log_.of(LogType::Warning),
            (std::vector<std::string>{"Achievement is not assigned: ", "Stove"}));
  EXPECT_EQ(unlock_events_, 0);
  auto* real = o->add_component<AchievementUnlocker>();
  real->achievement = assets_[2];
  real->UnlockAchievement();
  settle();
  EXPECT_EQ(unlock_events_, 1);
  EXPECT_EQ(flag("a_third"), 1);

  auto* scenes = world_->create_object("Scenes", scene_)->add_component<SceneManipulator>();
  auto* check = o->add_component<CheckLastAchives>();
  int failed = 0, checked = 0;
  check->onFailAchive.add_listener([&] { ++failed; });
  check->checkLastAchiveEvent.add_listener([&] { ++checked; });
  // Two of these four scene numbers must raise onFailAchive. The total does not tell which two, so
  // a change to the scene rule can pass here while picking other scenes.
  for (int scene : {0, 1, 2, 7}) {
    scenes->_CurrentScene = scene;
    check->OnFinishMiniGame();
  }
  check->CheckLastAchivesEvent();
  EXPECT_EQ(failed, 2);
  // One event in total, over the four finished games and the direct call.
  EXPECT_EQ(checked, 1);
}

TEST_F(Achievements, TheScreenMakesTilesAndThePanelShowsTheirKeys) {
  world_->settings().set_int("a_second", 1);
  boot();
  GameObject* screen = world_->create_object("Screen", scene_);
  // The screen stays inactive while its parts are wired, because activating it builds the tiles,
  // which needs the template and the parent already set.
  screen->set_active(false);
  GameObject* tmpl = world_->create_object("Tile", screen);
  tmpl->add_component<Image>();
  tmpl->add_component<AchievData>();
  tmpl->set_active(false);
  GameObject* parent = world_->create_object("Tiles", screen);
  auto* ui = screen->add_component<AchievementUI>();
  ui->achievementTemplate.reset(tmpl);
  ui->achievementsParent.reset(parent);
  GameObject* panel = world_->create_object("Panel", screen);
  auto* more = screen->add_component<AchievementShowMore>();
  more->infoObject.reset(panel);
  more->achivImage.reset(panel->add_component<Image>());
  auto* title = world_->create_object("Title", panel)->add_component<Text>();
  auto* status = world_->create_object("Status", panel)->add_component<Text>();
  more->title.reset(title);
  more->status.reset(status);
  screen->set_active(true);
  // Three tiles, one per asset, straight after activation and without a step. The inactive
  // template sits under the screen, not under this parent, so it is not counted.
  ASSERT_EQ(parent->child_count(), 3u);
  EXPECT_EQ(parent->child(1)->get_component<Image>()->sprite(), assets_[1]->unlockedSprite);
  EXPECT_EQ(parent->child(0)->get_component<Image>()->sprite(), assets_[0]->lockedSprite);
  // Tiles follow the order of the assets, so child 1 is a_second, the one seeded as unlocked. Its
  // title key is the id with ".Title" appended.
  parent->child(1)->get_component<AchievData>()->ClickOnAchiv();
  EXPECT_EQ(title->text(), "a_second.Title");
  EXPECT_EQ(status->text(), "Achves.Active");
  parent->child(0)->get_component<AchievData>()->ClickOnAchiv();
  EXPECT_EQ(status->text(), "Achives.Deactive");
  EXPECT_TRUE(panel->active_self());
  // Hiding the screen also has to remove its tiles; otherwise the next activation would add three
  // more to those already there.
  screen->set_active(false);
  world_->step();
  EXPECT_EQ(parent->child_count(), 0u);
}

TEST_F(Achievements, ThePopUpShowsTheUnlockedPicture) {
  boot();
  GameObject* popup = world_->create_object("PopUp", scene_);
  auto* take = popup->add_component<AchievementShowAfterTake>();
  take->achiveImage.reset(popup->add_component<Image>());
  int shown = 0;
  take->achievementShow.add_listener([&] { ++shown; });
  // Nothing here hands the asset to the pop-up. It has to pick up the picture from the unlock
  // itself.
  manager_->UnlockAchievement(assets_[0]);
  settle();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(take->achiveImage->sprite(), assets_[0]->unlockedSprite);
}

}  // namespace
