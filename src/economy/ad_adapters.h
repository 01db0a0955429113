#pragma once
// The ad network adapters the advertisement choice shows through: one
// AdMob-style unit each (AdMobRewarded, AdMobInterstitial; results on the
// main thread) and the Appodeal-style mediation (AppodealManager; callbacks
// on the network's own thread, handed over to the frame). Every step is
// announced through StaticAdmob or AppodealStatic.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/event_channels.h"
#include "economy/ad_network.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"

namespace lantern {

class AdScreen;
class World;

// One per world; Get() reads the running world's.
struct StaticAdmob {
  static StaticAdmob& Get();
  static StaticAdmob& of(World& w);

  CallbackList RewarderStartLoaded, RewarderLoadedAdSuccess, RewarderLoadedAdFail, RewardedShowSuccess,
      RewardedClicked, RewardedCloseAdsSucces, RewardedOpenAdsFail;
  CallbackListOf<std::int64_t, std::string> RewardedPay;
  CallbackList InterstisStartLoaded, InterstisLoadedAdSuccess, InterstisLoadedAdFail, InterstisShowSuccess,
      InterstisClicked, InterstisCloseAdsSucces, InterstisOpenAdsFail;
};

// AppodealManager's static events, one set per world.
struct AppodealStatic {
  static AppodealStatic& of(World& w);
  CallbackList AppodealInitEvent, AppodealRewarderLoaded, AppodealRewarderFailLoaded, AppodealRewarderShow,
      AppodealRewarderShowFail, AppodealRewarderFinish, AppodealInterStishLoaded, AppodealInterStishFailLoaded,
      AppodealInterStishShow, AppodealInterStishShowFail, AppodealInterStishFinihsh;
};

// What the two AdMob adapters share: the held ad, loading, the reload wait
// and the full-screen show with the game's audio paused.
class AdMobUnit : public Component {
  LANTERN_TYPE(AdMobUnit, Component)

 public:
  bool isStartCheck = false;  // a reload wait is running

  // Loads after a random 0-3 s.
  void StartInit();
  // An ad is held and may be shown; else starts the reload wait (once).
  bool CheckLoadedAds();
  bool has_ad() const { return ad_.has_value(); }
  // Whether an ad of this unit is on screen.
  bool showing() const { return showing_; }

  void on_disable() override;
  void on_destroy() override;

 protected:
  struct Texts;
  explicit AdMobUnit(bool rewarded = true) : rewarded_(rewarded) {}
  const Texts& texts() const;
  // The unit's id: the development one in a development run.
  virtual std::string unit_id() const { return {}; }
  void load();
  void show_ad();

 private:
  Routine load_after(double seconds);
  Routine load_answer(int request, SimulatedAdUnit unit);
  Routine reload_wait();
  Routine run_ad(SimulatedAdUnit unit);
  void closed();
  void clicked();
  bool rewarded_;
  Handle<AdScreen> screen_;
  std::optional<SimulatedAdUnit> ad_;
  int request_ = 0;
  RoutineHandle reload_;
  bool showing_ = false;
};

class AdMobRewarded : public AdMobUnit {
  LANTERN_TYPE(AdMobRewarded, AdMobUnit)

 public:
  AdMobRewarded() : AdMobUnit(true) {}
  std::string _adUnitId;      // a build setting per unit
  std::string _adUnitIdDemo;  // the development unit
  void LoadRewardedAd() { load(); }
  void ShowRewardedAd() { show_ad(); }

 protected:
  std::string unit_id() const override;
};

class AdMobInterstitial : public AdMobUnit {
  LANTERN_TYPE(AdMobInterstitial, AdMobUnit)

 public:
  AdMobInterstitial() : AdMobUnit(false) {}
  std::string _basicPage;
  std::string _basicPageDemo;
  void LoadLoadInterstitialAd() { load(); }
  void ShowInterstitialAd() { show_ad(); }

 protected:
  std::string unit_id() const override;
};

class AppodealManager : public Component {
  LANTERN_TYPE(AppodealManager, Component)

 public:
  AppodealManager() = default;
  // A copy starts with no network and its flags clear.
  AppodealManager(const AppodealManager& o);

  std::string appKey;  // the mediation key, a build setting: 48 hexadecimal characters
  std::string rewardedUnit = "appodeal.rewarded";
  std::string interstitialUnit = "appodeal.interstitial";
  // Set on the network's thread by the two completions, consumed each frame.
  std::atomic<bool> videoFinished{false};
  std::atomic<bool> interstisialFinish{false};
  bool isWhait = false;  // a low-priced ad was dropped; waiting to load again

  bool IsRewarderLoaded();
  bool IsInterstisialLoaded();
  void ShowRewardedVideo();
  void ShowInterstitial();
  void RewardedRecache();
  bool initialised() const { return network_ != nullptr; }

  void start() override;
  void update() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  struct Slot {
    std::optional<SimulatedAdUnit> ad;
    bool loading = false;
    // Counts loads, so an expiry meant for an ad already shown or replaced
    // leaves the next one alone.
    int generation = 0;
  };
  void cache(bool rewarded);
  Routine load_answer(bool rewarded, SimulatedAdUnit unit);
  Routine price_wait();
  Routine expiry(bool rewarded, int generation, double after);
  Routine run_ad(bool rewarded, SimulatedAdUnit unit);
  void report(std::function<void(AppodealManager&)> on_main);
  void clicked(bool rewarded);
  Handle<AdScreen> screen_;
  Slot rewarded_, interstitial_;
  std::unique_ptr<NetworkThread> network_;
  int showing_ = 0;
};

}  // namespace lantern
