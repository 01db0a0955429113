// The advertisement choice over the simulated networks: the sort order, the
// scene gates, the price filter, showing, the key and pause after an ad, the
// reload wait, and the faults of closing early or refusing a show.
#include "economy_fixture.h"

#include <chrono>
#include <thread>

#include "audio/audio_state.h"
#include "economy/ad_adapters.h"
#include "platform/audio/audio.h"
#include "scenes/scene_list.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// Sets up a key manager with up to eight ad sources on simulated networks and checks which source
// is chosen, what a show earns and how loading recovers. Settings named Ads.<unit>.<name> steer
// each network answer, and a test writes them before the load or show they should affect. The
// manager walks SortOrderString, while the scene number set by at_scene decides which sources are
// open. Network answers come from another thread, so the settle helpers mix world steps with short
// real sleeps before results are read, mostly from captured log lines.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef0123456789ABCDEF";

class Ads : public Wallet {
 protected:
  void SetUp() override {
    Wallet::SetUp();
    // Must be stored before add_wallet: a wallet that finds a balance keeps it, so the tests start
    // from 0 keys and not from the fixture's default of 5.
    world->settings().set_int("adsKey", 0);
    manager = add_wallet();
    keys().SortOrderString = "0,1,2,3,4,5,6,7";
  }
  // Swaps in a fresh entry that carries just the number, so the scene gates can be tested without
  // loading a scene.
  void at_scene(int number) {
    auto entry = std::make_shared<scenes::SceneReference>();
    entry->publicSceneNumber = number;
    scenes->_currentSceneReference = entry;
  }
  void unit(const std::string& id, const std::string& name, double value) {
    world->settings().set_float("Ads." + id + "." + name, static_cast<float>(value));
  }
  template <class T>
  T* adapter(const std::string& name, const std::string& id) {
    GameObject* o = world->create_object(name, manager->game_object());
    T* a = o->add_component<T>();
    // The two AdMob kinds hold their id in different fields, so if constexpr compiles in just the
    // assignment that fits T. The same id must name the settings, or Latency 0 would not reach
    // this unit.
    if constexpr (std::is_same_v<T, AdMobRewarded>) a->_adUnitId = id;
    if constexpr (std::is_same_v<T, AdMobInterstitial>) a->_basicPage = id;
    unit(id, "Latency", 0);
    return a;
  }
  // All eight sources, loaded.
  void all_loaded() {
    manager->adMobRewardedMax.reset(adapter<AdMobRewarded>("RewardedMax", "r-max"));
    manager->adMobRewardedMedium.reset(adapter<AdMobRewarded>("RewardedMedium", "r-med"));
    manager->adMobRewardedMin.reset(adapter<AdMobRewarded>("RewardedMin", "r-min"));
    manager->adMobInterMax.reset(adapter<AdMobInterstitial>("InterMax", "i-max"));
    manager->adMobInterMedium.reset(adapter<AdMobInterstitial>("InterMedium", "i-med"));
    manager->adMobInterMin.reset(adapter<AdMobInterstitial>("InterMin", "i-min"));
    appodeal = appodeal_adapter();
    manager->appodealManager.reset(appodeal);
    for (AdMobUnit* u : admob_units()) u->StartInit();
    appodeal->RewardedRecache();
    // The answer is thrown away on purpose of the side effect: with no interstitial held, this
    // probe is also what asks the network for one.
    appodeal->IsInterstisialLoaded();
    settle();
  }
  AppodealManager* appodeal_adapter() {
    GameObject* o = world->create_object("Appodeal", manager->game_object());
    auto* a = o->add_component<AppodealManager>();
    // The key has to be in place before the step below, during which the adapter starts up and
    // checks it.
    a->appKey = kKey;
    unit(a->rewardedUnit, "Latency", 0);
    unit(a->interstitialUnit, "Latency", 0);
    world->step();
    return a;
  }
  // Reads the manager's six AdMob references, so it is of use only after all_loaded has filled
  // them.
  std::vector<AdMobUnit*> admob_units() {
    return {manager->adMobRewardedMax.get(), manager->adMobRewardedMedium.get(), manager->adMobRewardedMin.get(),
            manager->adMobInterMax.get(),    manager->adMobInterMedium.get(),    manager->adMobInterMin.get()};
  }
  // Frames until the network thread's answers are in.
  // Frames until the network's thread has answered (it runs on the machine's
  // clock, which a loaded machine slows), at most a few real seconds.
  template <class Done>
  void settle_until(Done done) {
    // The limit is real time, unlike the game time in settle. Running out of it raises no failure
    // here, so callers check their condition again afterwards.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < limit) {
      world->step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Counts game seconds but sleeps a real millisecond per frame to let the network thread run: 3.5
  // s at 0.05 s a frame is about 70 frames, hence at least 70 ms of real time.
  void settle(double seconds = 3.5) {
    const double until = world->time().time() + seconds;
    while (world->time().time() < until) {
      world->step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Returns the first match in the order of this list, not the latest show, so it names the source
  // reliably only while a single show has been logged.
  std::string shown_source() {
    for (const char* line : {"Покажем ревардед Appodeal", "Покажем Interstish Appodeal",
                             "Покажем ревардед adMobRewardedMax", "Покажем ревардед adMobRewardedMedium",
                             "Покажем ревардед adMobRewardedMin", "Покажем интерст adMobInterMax",
                             "Покажем интерст adMobInterMedium", "Покажем интерст adMobInterMin"})
      if (logged(line)) return line;
    return "";
  }

  int count_lines(const std::string& line) const {
    const auto lines = captured.texts();
    // Compares whole lines, so text that merely contains the wanted line is not counted.
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  KeyManager* manager = nullptr;
  AppodealManager* appodeal = nullptr;
};

// Parsing does no range check: " 5 ,-1,8" loses its spaces but keeps -1 and 8, "x,3" gives 0 and
// 3, and repeats stay. An index without a source is dealt with later, when the order is walked.
TEST(SortOrder, EntriesParseAsIndicesAndTheRestAsZero) {
  const struct {
    const char* text;
    std::vector<int> order;
  } cases[] = {
      {"0,1,2,3,4,5,6,7", {0, 1, 2, 3, 4, 5, 6, 7}},
      {"2,0", {2, 0}},
      {"x,3", {0, 3}},
      {" 5 ,-1,8", {5, -1, 8}},
      {"4,4", {4, 4}},
      {"", {0}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_sort_order(c.text), c.order) << c.text;
}

TEST_F(Ads, EachSourceIsGatedByTheSceneNumber) {
  all_loaded();
  // Which single-source orders can show, by scene.
  const struct {
    int scene;
    std::vector<int> eligible;
  } cases[] = {
      {0, {2}}, {2, {2}}, {3, {0, 2, 5}}, {6, {0, 2, 3, 5, 6}}, {13, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const auto& c : cases) {
    at_scene(c.scene);
    std::vector<int> got;
    for (int v = 0; v < 8; ++v) {
      // An order of one entry leaves no other source to fall back on, so a true answer means that
      // source v itself is open at this scene.
      keys().SortOrderString = std::to_string(v);
      if (manager->OnCheckAdsBoolReturn()) got.push_back(v);
    }
    EXPECT_EQ(got, c.eligible) << "scene " << c.scene;
  }
}

TEST_F(Ads, TheFirstReadySourceInTheOrderIsShownAndEarnsAKeyAndAPause) {
  all_loaded();
  at_scene(5);
  // Entry 9 is logged and passed over, then 2 is ready and wins, so the loaded source 0 behind it
  // is not reached.
  keys().SortOrderString = "9,2,0";
  keys().timerSecondBetweenAds = 15;
  KeyUIController* ui = add_counter();
  GameObject* timer = world->create_object("Timer", scene);
  manager->timerGO.reset(timer);
  manager->timerText.reset(timer->add_component<Text>());
  std::vector<std::string> labels;
  // This click switches the key button off, which gives the timer further down something to switch
  // back on.
  ui->OnClickButton();
  manager->OnClickGetAdsButtonConfirm();
  EXPECT_EQ(shown_source(), "Покажем ревардед adMobRewardedMax");
  EXPECT_TRUE(logged("KeyManager: sort order entry 9 names no ad source; skipped"));
  EXPECT_TRUE(AudioSystem::of(*world).paused());
  // No key is paid while the ad is still running; the count moves to 1 only after it has closed.
  EXPECT_EQ(keys().keyCount, 0);
  settle(5.2);  // the ad's length
  EXPECT_FALSE(AudioSystem::of(*world).paused());
  EXPECT_EQ(keys().keyCount, 1);
  EXPECT_TRUE(logged("KeyManager -> OnAdsShowCompleted"));
  EXPECT_TRUE(manager->isTimer);
  EXPECT_TRUE(timer->active_self());
  for (int s = 0; s < 15; ++s) {
    world->run_seconds(1);
    labels.push_back(manager->timerText->text());
    // The last turn is left out because the 15 s timer ends within it and enables the button
    // again. The label is read after each second, hence 0:14 first and 0:00 last.
    if (s < 14) {
      EXPECT_FALSE(ui->keyButton->enabled()) << s;
    }
  }
  EXPECT_EQ(labels.front(), "0:14");
  EXPECT_EQ(labels.back(), "0:00");
  EXPECT_FALSE(manager->isTimer);
  EXPECT_FALSE(timer->active_self());
  EXPECT_TRUE(ui->keyButton->enabled());
}

TEST_F(Ads, AProbedAdMobUnitLightsTheGreenLightEvenWhenSwitchedOff) {
  all_loaded();
  keys().IsAdMobOn = false;
  keys().SortOrderString = "2";
  std::vector<std::string> events;
  keys().OnActiveKeyGreenPoint.add(nullptr, "t", [&](bool on) { events.push_back(on ? "light on" : "light off"); });
  keys().CheckAdsEnable.add(nullptr, "t", [&](bool on) { events.push_back(on ? "check true" : "check false"); });
  keys().AdmobEnable.add(nullptr, "t", [&] { events.push_back("admob"); });
  EXPECT_FALSE(manager->OnCheckAdsBoolReturn());
  // The order matters here: the loaded unit reports itself with light on, check true and admob,
  // and since AdMob is off the choice then ends with light off and check false.
  EXPECT_EQ(events, (std::vector<std::string>{"light on", "check true", "admob", "light off", "check false"}));
}

TEST_F(Ads, TheAppodealPriceFilterIsStrictAndDropsToTheProgress) {
  keys().AppodealCacheController = true;
  keys().TimerReloadedAds = 4;
  // The price must exceed a floor that falls as the scene number rises. At scene 1 a price of 10
  // is refused and 10.5 passes; 5.5 is refused at scene 11 but passes at scene 12.
  const struct {
    int scene;
    double ecpm;
    bool accepted;
  } cases[] = {{1, 10, false}, {1, 10.5, true}, {4, 7, false}, {4, 7.5, true},
               {11, 5.5, false}, {12, 5.5, true}, {15, 3.5, false}, {16, 3.5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "scene " << c.scene << " eCPM " << c.ecpm);
    // Each row gets an adapter of its own, destroyed at the end of the row, so no held ad or
    // running wait leaks into the next price.
    AppodealManager* a = appodeal_adapter();
    unit(a->rewardedUnit, "Ecpm", c.ecpm);
    at_scene(c.scene);
    a->RewardedRecache();
    // Both outcomes end the wait, a held ad as well as a refusal that starts the reload wait, so a
    // refused row does not use up the five real seconds.
    settle_until([&] { return a->IsRewarderLoaded() || a->isWhait; });
    EXPECT_EQ(a->IsRewarderLoaded(), c.accepted);
    EXPECT_EQ(a->isWhait, !c.accepted);
    if (!c.accepted) {
      // No new request during the wait; one at its end.
      settle(3);
      EXPECT_FALSE(a->IsRewarderLoaded());
      // Together with the 3 s above this makes 4.5 s, past the 4 s in TimerReloadedAds, so the
      // wait must have run out.
      settle(1.5);
      EXPECT_FALSE(a->isWhait);
    }
    world->destroy(a->game_object());
    world->step();
  }
}

TEST_F(Ads, AFailedLoadWaitsOnceAndASuccessfulLoadEndsTheWait) {
  AdMobRewarded* r = adapter<AdMobRewarded>("RewardedMax", "r-max");
  unit("r-max", "Fill", 0);
  keys().TimerReloadedAds = 10;
  r->LoadRewardedAd();
  settle(0.2);
  EXPECT_TRUE(logged("Admob -> Rewarded ad failed to load an ad with error : No fill."));
  // Probing again during the wait must not start another one, which is why the line checked below
  // may appear just once.
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(r->CheckLoadedAds());
  EXPECT_EQ(count_lines("Admob -> Rewarder -> CheckLoadAdsCorutines"), 1);
  // Filled again and loaded by hand while the wait runs: the wait ends with it.
  unit("r-max", "Fill", 1);
  r->LoadRewardedAd();
  settle(0.2);
  EXPECT_TRUE(r->has_ad());
  // Taken after the manual load. The 13 s that follow outlast the 10 s wait, so a reload left
  // running would add a line to this count.
  const int loads = count_lines("Admob -> Loading the rewarded ad.");
  settle(13);
  EXPECT_EQ(count_lines("Admob -> Loading the rewarded ad."), loads) << "no reload dropped the held ad";
  EXPECT_TRUE(r->CheckLoadedAds());
}

TEST_F(Ads, ClosingEarlyOrARefusedShowGivesTheKeyButtonBack) {
  const struct {
    const char* order;
    const char* unit_id;
    const char* setting;
  } cases[] = {
      {"2", "r-max", "CloseAfter"},                // AdMob rewarded closed before its reward
      {"0", "appodeal.rewarded", "CloseAfter"},    // Appodeal rewarded closed early
      {"1", "appodeal.interstitial", "Precache"},  // a precache interstitial is refused
      {"6", "i-med", "ShowError"},                 // an interstitial that fails to open earns nothing
      {"5", "i-max", "CanShow"},                   // the probe refuses, nothing shows
  };
  for (const auto& c : cases) {
    // ShowError takes text, the others a number: CloseAfter becomes 1, Precache turns true into 1,
    // and CanShow falls through to false, which is 0.
    if (std::string(c.setting) == "ShowError") world->settings().set_string("Ads.i-med.ShowError", "Internal error");
    else unit(c.unit_id, c.setting, std::string(c.setting) == "CloseAfter" ? 1 : std::string(c.setting) == "Precache");
  }
  // Loads only after the loop above has written the settings, so the ads already carry them when
  // the first row is shown.
  all_loaded();
  at_scene(20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    keys().SortOrderString = c.order;
    int back = 0;
    keys().OnActiveKeyUI.add(nullptr, "t", [&](bool on) { back += on; });
    const int before = keys().keyCount;
    manager->OnClickGetAdsButtonConfirm();
    settle(6);
    EXPECT_EQ(keys().keyCount, before);
    EXPECT_GE(back, 1);
    EXPECT_FALSE(AudioSystem::of(*world).paused());
    // The listener holds a reference to back, which ends with this turn of the loop, so it has to
    // be removed before the next row adds its own.
    keys().OnActiveKeyUI.remove(nullptr, "t");
  }
}

TEST_F(Ads, AnAdMobAdIsMutedOnlyWhenMusicAndSoundAreOff) {
  const struct {
    bool music, sound;
    const char* rewarded;
    const char* interstitial;
  } cases[] = {
      {false, false, "AdMOb Rewarded MUTE", "AdMOb Interstish MUTE"},
      {true, false, "AdMOb Rewarded with sound", "AdMOb Interstish WITH SOUND"},
      {false, true, "AdMOb Rewarded with sound", "AdMOb Interstish WITH SOUND"},
  };
  AdMobRewarded* r = adapter<AdMobRewarded>("RewardedMax", "r-max");
  AdMobInterstitial* i = adapter<AdMobInterstitial>("InterMax", "i-max");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rewarded);
    AudioWorld& audio = audio_world(*world);
    audio.isMusic = c.music;
    audio.isSound = c.sound;
    r->LoadRewardedAd();
    i->LoadLoadInterstitialAd();
    settle(0.2);
    // Counted just before the show because the second and third rows log the same lines; a plain
    // search would be satisfied by the line of the row before.
    const int rewarded_before = count_lines(c.rewarded), interstitial_before = count_lines(c.interstitial);
    r->ShowRewardedAd();
    i->ShowInterstitialAd();
    EXPECT_TRUE(AudioSystem::of(*world).paused());
    EXPECT_EQ(count_lines(c.rewarded), rewarded_before + 1);
    EXPECT_EQ(count_lines(c.interstitial), interstitial_before + 1);
    // Both ads were opened together, and 5.5 s outlasts both, so the sound must be back whichever
    // of them closed last.
    settle(5.5);
    EXPECT_FALSE(AudioSystem::of(*world).paused());
  }
}

TEST_F(Ads, AppodealNeedsAWellFormedKeyAndDropsCallbacksOfADestroyedAdapter) {
  GameObject* o = world->create_object("Appodeal", scene);
  auto* bad = o->add_component<AppodealManager>();
  // Four hexadecimal digits are too few. kKey has 48 and mixes small and capital letters, so both
  // cases are accepted.
  bad->appKey = "1234";
  world->step();
  EXPECT_FALSE(bad->initialised());
  EXPECT_TRUE(logged("Appodeal: the mediation key must be 48 hexadecimal characters; Appodeal stays off"));

  AppodealManager* a = appodeal_adapter();
  int loaded = 0;
  AppodealStatic::of(*world).AppodealRewarderLoaded.add(nullptr, "t", [&] { ++loaded; });
  settle_until([&] { return logged("Appodeal -> onInitializationFinished(errors:[])"); });
  EXPECT_TRUE(logged("Appodeal -> onInitializationFinished(errors:[])"));
  a->RewardedRecache();
  world->step();  // the request is on the network's thread now
  // Its answer may already be handed over: switched off at once, the adapter
  // drains nothing before the end of the frame destroys it.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  a->game_object()->set_active(false);
  world->destroy(a->game_object());
  // Half a second of further frames gives an answer already under way the chance to arrive; loaded
  // has to stay at 0 all the same.
  settle(0.5);
  EXPECT_EQ(loaded, 0);
}

TEST_F(Ads, AnAppodealAdThatExpiresIsNoLongerShownAndTheInitialisationNamesItsErrors) {
  // The spaces around the comma are uneven here, while the expected log line has both entries
  // trimmed and joined by a comma and one space.
  world->settings().set_string("Ads.InitErrors", "banner: no fill , native");
  AppodealManager* a = appodeal_adapter();
  unit(a->rewardedUnit, "ExpireAfter", 1);
  unit(a->interstitialUnit, "ExpireAfter", 1);
  settle_until([&] { return logged("Appodeal -> onInitializationFinished(errors:[banner: no fill, native])"); });
  EXPECT_TRUE(logged("Appodeal -> onInitializationFinished(errors:[banner: no fill, native])"));

  a->RewardedRecache();
  a->IsInterstisialLoaded();
  settle_until([&] { return logged("Appodeal -> onInterstitialLoaded") && logged("Appodeal -> onRewardedVideoLoaded"); });
  EXPECT_TRUE(a->IsInterstisialLoaded());
  settle_until([&] { return logged("Appodeal -> onRewardedVideoExpired") && logged("Appodeal -> onInterstitialExpired"); });
  EXPECT_TRUE(logged("Appodeal -> onRewardedVideoExpired"));
  EXPECT_TRUE(logged("Appodeal -> onInterstitialExpired"));
  // Gone: the probe asks for a new one instead of offering the expired ad.
  EXPECT_FALSE(a->IsInterstisialLoaded());
  EXPECT_FALSE(a->IsRewarderLoaded());

  // An expiry meant for an ad already shown leaves the next load alone.
  unit(a->rewardedUnit, "ExpireAfter", 0.5);
  settle_until([&] { return count_lines("Appodeal -> onRewardedVideoLoaded") == 2; });
  a->ShowRewardedVideo();
  // The next load gets -1 and so does not expire. An expiry line within the 1.5 s below could come
  // only from the ad just shown, and the count must stay at the 1 of the first ad.
  unit(a->rewardedUnit, "ExpireAfter", -1);
  a->RewardedRecache();
  settle(1.5);
  EXPECT_EQ(count_lines("Appodeal -> onRewardedVideoExpired"), 1);
  EXPECT_TRUE(a->IsRewarderLoaded());
}

}  // namespace
