/*
 * Plays simulated ads for two ad networks and reports their stages to the game through shared
 * event lists. The AdMob side loads, shows, closes and loads again in routines, with one flow for
 * rewarded and interstitial units that differ in a table of events and texts. The Appodeal side
 * keeps one slot per ad kind and passes its answers through a network thread, which hands them
 * back to run in update. Both pause the game's sound during a show and, when disabled, dismiss the
 * ad screen and release the sound.
 */
#include "economy/ad_adapters.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "contracts/audio_control.h"
#include "core/game_progress_manager.h"
#include "economy/ad_screen.h"
#include "economy/key_static.h"
#include "economy/scene_number.h"
#include "platform/audio/audio.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

namespace lantern {

LANTERN_REGISTER(AdMobUnit) {
  LANTERN_FIELD(isStartCheck);
  LANTERN_OP(StartInit);
  LANTERN_OP(CheckLoadedAds);
}

LANTERN_REGISTER(AdMobRewarded) {
  LANTERN_FIELD(_adUnitId);
  LANTERN_FIELD(_adUnitIdDemo);
  LANTERN_OP(LoadRewardedAd);
  LANTERN_OP(ShowRewardedAd);
}

LANTERN_REGISTER(AdMobInterstitial) {
  LANTERN_FIELD(_basicPage);
  LANTERN_FIELD(_basicPageDemo);
  LANTERN_OP(LoadLoadInterstitialAd);
  LANTERN_OP(ShowInterstitialAd);
}

LANTERN_REGISTER(AppodealManager) {
  LANTERN_FIELD(appKey);
  LANTERN_FIELD(rewardedUnit);
  LANTERN_FIELD(interstitialUnit);
  LANTERN_FIELD(isWhait);
  LANTERN_OP(IsRewarderLoaded);
  LANTERN_OP(IsInterstisialLoaded);
  LANTERN_OP(ShowRewardedVideo);
  LANTERN_OP(ShowInterstitial);
  LANTERN_OP(RewardedRecache);
}

StaticAdmob& StaticAdmob::of(World& w) { return w.attachment<StaticAdmob>(); }
// For callers with no world at hand; it throws rather than return events that belong to no game.
StaticAdmob& StaticAdmob::Get() {
  World* w = World::running();
  if (!w) throw std::logic_error("StaticAdmob: no world is running");
  return of(*w);
}
AppodealStatic& AppodealStatic::of(World& w) { return w.attachment<AppodealStatic>(); }

namespace {

// False when there is no progress manager, so the units then use their regular ids, not the demo
// ones.
bool development_run() {
  GameProgressManager* state = GameProgressManager::Manager();
  return state && state->IsDev;
}

}  // namespace

// ---- AdMobUnit ----

struct AdMobUnit::Texts {
  // Pointers to members let the shared load and show code raise the events of either ad kind. The
  // two brace lists in texts() fill these fields by position, so a field added or moved here must
  // be added or moved in both.
  CallbackList StaticAdmob::*start_loaded, StaticAdmob::*loaded, StaticAdmob::*load_failed, StaticAdmob::*shown,
      StaticAdmob::*clicked, StaticAdmob::*closed, StaticAdmob::*open_failed;
  const char *loading, *load_failed_log, *loaded_log, *reload_log, *paid_log, *clicked_log, *closed_log,
      *open_failed_log, *with_sound, *muted;
};

const AdMobUnit::Texts& AdMobUnit::texts() const {
  static const Texts rewarded{&StaticAdmob::RewarderStartLoaded,
                              &StaticAdmob::RewarderLoadedAdSuccess,
                              &StaticAdmob::RewarderLoadedAdFail,
                              &StaticAdmob::RewardedShowSuccess,
                              &StaticAdmob::RewardedClicked,
                              &StaticAdmob::RewardedCloseAdsSucces,
                              &StaticAdmob::RewardedOpenAdsFail,
                              "Admob -> Loading the rewarded ad.",
                              "Admob -> Rewarded ad failed to load an ad with error : ",
                              "Admob -> Rewarded ad loaded with response : ",
                              "Admob -> Rewarder -> CheckLoadAdsCorutines",
                              "Rewarded ad paid {0} {1}.",
                              "Rewarded ad was clicked.",
                              "Rewarded ad full screen content closed.",
                              "Rewarded ad failed to open full screen content with error : ",
                              "AdMOb Rewarded with sound",
                              "AdMOb Rewarded MUTE"};
  static const Texts interstitial{&StaticAdmob::InterstisStartLoaded,
                                  &StaticAdmob::InterstisLoadedAdSuccess,
                                  &StaticAdmob::InterstisLoadedAdFail,
                                  &StaticAdmob::InterstisShowSuccess,
                                  &StaticAdmob::InterstisClicked,
                                  &StaticAdmob::InterstisCloseAdsSucces,
                                  &StaticAdmob::InterstisOpenAdsFail,
                                  "Admob -> Loading the interstitial ad.",
                                  "Admob -> interstitial ad failed to load an ad with error : ",
                                  "Admob -> Interstitial ad loaded with response : ",
                                  "Admob -> Inters -> CheckLoadAdsCorutines",
                                  "Interstitial ad paid {0} {1}.",
                                  "Interstitial ad was clicked.",
                                  "Interstitial ad full screen content closed.",
                                  "Interstitial ad failed to open full screen content with error : ",
                                  "AdMOb Interstish WITH SOUND",
                                  "AdMOb Interstish MUTE"};
  return rewarded_ ? rewarded : interstitial;
}

// The random delay of up to 3 seconds spreads out the first requests of units started together.
void AdMobUnit::StartInit() { start_routine(load_after(world().random().range(0.0f, 3.0f))); }

Routine AdMobUnit::load_after(double s) {
  co_await seconds(s);
  load();
}

// Drops the held ad before asking for another, so CheckLoadedAds answers false until the new one
// arrives. This is also how an ad that was just shown is kept from being shown again.
void AdMobUnit::load() {
  StaticAdmob& events = StaticAdmob::of(world());
  (events.*texts().start_loaded).invoke();
  ad_.reset();
  log::info(texts().loading);
  // A newer request supersedes an answer still on its way.
  start_routine(load_answer(++request_, SimulatedAdUnit::of(world(), unit_id())));
}

Routine AdMobUnit::load_answer(int request, SimulatedAdUnit unit) {
  co_await seconds(unit.latency);
  // With requests 4 and 5 both under way, request_ is 5, so the answer to 4 stops here and neither
  // stores an ad nor raises an event.
  if (request != request_) co_return;
  StaticAdmob& events = StaticAdmob::of(world());
  // Cleared on failure as well, so the next CheckLoadedAds may start a new wait; nothing here
  // retries by itself.
  isStartCheck = false;
  const std::string failure = unit.load_failure();
  if (!failure.empty()) {
    log::error("{0}{1}", texts().load_failed_log, failure);
    (events.*texts().load_failed).invoke();
    co_return;
  }
  // The wait of an earlier failure would otherwise end by reloading, and so
  // dropping, the ad just loaded, perhaps in the middle of its show.
  if (reload_.entry()) stop_routine(std::exchange(reload_, RoutineHandle()));
  log::info("{0}unit {1}, eCPM {2}", texts().loaded_log, unit_id(), unit.ecpm);
  ad_ = unit;
  (events.*texts().loaded).invoke();
}

// More than a query: a false answer also starts the timed reload, unless one is already waiting.
// During a show it answers false and starts nothing, because closed() loads the next ad itself.
bool AdMobUnit::CheckLoadedAds() {
  if (ad_ && ad_->can_show && !showing_) return true;
  if (!isStartCheck && !showing_) reload_ = start_routine(reload_wait());
  return false;
}

Routine AdMobUnit::reload_wait() {
  isStartCheck = true;
  log::info(texts().reload_log);
  // The wait varies by up to 2 seconds either way. A timer of 1 with a draw of -2 gives -1, which
  // the max below turns into no wait at all.
  const double wait = KeyStatic::of(world()).TimerReloadedAds + world().random().range(-2.0f, 2.0f);
  co_await seconds(std::max(0.0, wait));
  // Cleared before loading, so that a successful answer does not try to stop this routine, which
  // has finished by then.
  reload_ = RoutineHandle();
  load();
}

// The two kinds refuse differently: an interstitial that is not ready only logs an error, while a
// rewarded ad goes through CheckLoadedAds and so also schedules a reload. Past these checks ad_ is
// known to hold a value.
void AdMobUnit::show_ad() {
  if (!rewarded_ && !(ad_ && ad_->can_show && !showing_)) {
    log::error("Interstitial ad is not ready yet.");
    return;
  }
  if (rewarded_) {
    log::info("Show Rewarded");
    if (!CheckLoadedAds()) return;
  } else {
    log::info("Showing interstitial ad.");
  }
  const AudioControl& audio = world().get<AudioControl>();
  log::info((audio.IsSound() || audio.IsMusic()) ? texts().with_sound : texts().muted);
  AudioSystem::of(world()).set_paused(true);
  // A copy, because the show outlives this call and load() empties ad_.
  const SimulatedAdUnit unit = *ad_;
  StaticAdmob& events = StaticAdmob::of(world());
  if (!unit.show_error.empty()) {
    log::error("{0}{1}", texts().open_failed_log, unit.show_error);
    (events.*texts().open_failed).invoke();
    // An ad that fails to open is replaced at once. The sound paused above has to be released on
    // this path too, since closed() never runs for it.
    load();
    AudioSystem::of(world()).set_paused(false);
    return;
  }
  showing_ = true;
  // An interstitial earns its key once it is on screen.
  if (!rewarded_) (events.*texts().shown).invoke();
  log::info(texts().paid_log, unit.paid_micros, "USD");
  // Raised as the show begins, so the payment is reported even when the player closes the ad
  // before the reward.
  if (rewarded_) events.RewardedPay.invoke(unit.paid_micros, "USD");
  start_routine(run_ad(unit));
}

Routine AdMobUnit::run_ad(SimulatedAdUnit unit) {
  screen_.reset(AdScreen::open(world(), {unit_id(), rewarded_ ? "Rewarded" : "Interstitial", unit.length, unit.close_after},
                               [this] { clicked(); }));
  // The wait also ends if the screen disappears by itself; that counts as not watched, so a
  // rewarded ad then gives no reward.
  co_await until([this] { return !screen_.get() || screen_->finished(); });
  const bool watched = screen_.get() && screen_->watched();
  if (AdScreen* s = screen_.get()) s->dismiss();
  screen_.reset();
  StaticAdmob& events = StaticAdmob::of(world());
  // A rewarded ad raises its shown event only here, after a full watch and before the closed
  // event. An interstitial has already raised its own in show_ad.
  if (rewarded_ && watched) {
    log::info("Rewarded ad rewarded the user. Type: {0}, amount: {1}.", "coins", 1);
    (events.*texts().shown).invoke();
  }
  closed();
  // Closed before the reward: nothing completes, so the key button comes back.
  if (rewarded_ && !watched) KeyStatic::of(world()).OnActiveKeyUI.invoke(true);
}

void AdMobUnit::clicked() {
  log::info(texts().clicked_log);
  (StaticAdmob::of(world()).*texts().clicked).invoke();
}

void AdMobUnit::closed() {
  showing_ = false;
  log::info(texts().closed_log);
  (StaticAdmob::of(world()).*texts().closed).invoke();
  load();
  AudioSystem::of(world()).set_paused(false);
}

void AdMobUnit::on_disable() {
  // The show's routine ends with the component: its ad must not stay on
  // screen taking every tap, nor the game's sound stay paused.
  if (AdScreen* s = screen_.get()) s->dismiss();
  screen_.reset();
  // The exchange leaves showing_ false, so on_destroy does not release the sound a second time.
  if (std::exchange(showing_, false)) AudioSystem::of(world()).set_paused(false);
}

void AdMobUnit::on_destroy() {
  ad_.reset();
  if (showing_) AudioSystem::of(world()).set_paused(false);
}

std::string AdMobRewarded::unit_id() const { return development_run() ? _adUnitIdDemo : _adUnitId; }
std::string AdMobInterstitial::unit_id() const { return development_run() ? _basicPageDemo : _basicPage; }

// ---- AppodealManager ----

AppodealManager::AppodealManager(const AppodealManager& o)
    : Component(o), appKey(o.appKey), rewardedUnit(o.rewardedUnit), interstitialUnit(o.interstitialUnit) {}

// Called from tasks on the network's thread. It only queues on_main, which runs when update drains
// the queue, so game objects and events are touched on the game's side alone.
void AppodealManager::report(std::function<void(AppodealManager&)> on_main) {
  // Runs on the network's thread: nothing of the game is touched here.
  network_->hand_over([this, on_main = std::move(on_main)] { on_main(*this); });
}

void AppodealManager::start() {
  // The settings may override the component's key. If the key is refused, network_ stays null, and
  // cache, clicked, update and run_ad all return early on that.
  std::string key = world().settings().get_string("Appodeal.AppKey", appKey);
  if (!valid_mediation_key(key)) {
    log::error("Appodeal: the mediation key must be 48 hexadecimal characters; Appodeal stays off");
    return;
  }
  network_ = std::make_unique<NetworkThread>();
  // The network's own list, re-joined the way its log line shows it.
  std::string errors;
  // Splits at commas, trims spaces and skips blank entries: " a, ,b " becomes "a, b".
  std::stringstream listed(world().settings().get_string("Ads.InitErrors"));
  for (std::string e; std::getline(listed, e, ',');) {
    const auto first = e.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (!errors.empty()) errors += ", ";
    errors += e.substr(first, e.find_last_not_of(' ') - first + 1);
  }
  network_->post([this, errors] {
    report([errors](AppodealManager& m) {
      log::info("Appodeal -> onInitializationFinished(errors:[{0}])", errors);
      AppodealStatic::of(m.world()).AppodealInitEvent.invoke();
    });
  });
}

void AppodealManager::clicked(bool rewarded) {
  if (!network_) return;
  // The network reports the click from its own thread, like every callback.
  network_->post([this, rewarded] {
    report([rewarded](AppodealManager&) {
      log::info(rewarded ? "Appodeal -> onRewardedVideoClicked" : "Appodeal -> onInterstitialClicked");
    });
  });
}

void AppodealManager::on_disable() {
  if (AdScreen* s = screen_.get()) s->dismiss();
  screen_.reset();
  // Zeroing the count here means on_destroy finds no show left to release.
  if (std::exchange(showing_, 0) > 0) AudioSystem::of(world()).set_paused(false);
}

void AppodealManager::on_destroy() {
  // Tasks on the network's thread reach back through network_, so it is stopped while the pointer
  // is still set, and only then released.
  if (network_) network_->stop();
  network_.reset();
  if (showing_ > 0) AudioSystem::of(world()).set_paused(false);
}

void AppodealManager::update() {
  if (!network_) return;
  network_->drain();
  // The flags are set on the network's thread; exchange reads and clears in one step, so a
  // completion arriving in between is not lost. Two completions of one kind before the same frame
  // raise a single event.
  if (videoFinished.exchange(false)) {
    log::info("Appodeal -> Rewarded Finish");
    AppodealStatic::of(world()).AppodealRewarderFinish.invoke();
  }
  if (interstisialFinish.exchange(false)) {
    log::info("Appodeal -> Interstishial Finish");
    AppodealStatic::of(world()).AppodealInterStishFinihsh.invoke();
  }
}

void AppodealManager::cache(bool rewarded) {
  Slot& slot = rewarded ? rewarded_ : interstitial_;
  // One request per slot at a time: loading stays set until the answer is drained in update,
  // whether or not it brought an ad.
  if (!network_ || slot.loading) return;
  slot.loading = true;
  start_routine(load_answer(rewarded, SimulatedAdUnit::of(world(), rewarded ? rewardedUnit : interstitialUnit)));
}

Routine AppodealManager::load_answer(bool rewarded, SimulatedAdUnit unit) {
  co_await seconds(unit.latency);
  network_->post([this, rewarded, unit] {
    const bool filled = unit.load_failure().empty();
    report([rewarded, unit, filled](AppodealManager& m) {
      Slot& slot = rewarded ? m.rewarded_ : m.interstitial_;
      slot.loading = false;
      // Numbers each ad put in the slot, so an expiry timer can tell its own ad from a later one.
      // A negative expire_after starts no timer.
      if (filled) ++slot.generation;
      if (filled && unit.expire_after >= 0) m.start_routine(m.expiry(rewarded, slot.generation, unit.expire_after));
      AppodealStatic& events = AppodealStatic::of(m.world());
      if (rewarded && filled) {
        slot.ad = unit;
        events.AppodealRewarderLoaded.invoke();
        log::info("Appodeal -> onRewardedVideoLoaded");
        log::info("Appodeal -> getPredictedEcpm(): {0}", unit.ecpm);
      } else if (rewarded) {
        events.AppodealRewarderFailLoaded.invoke();
        log::info("Appodeal -> onRewardedVideoFailedToLoad");
      } else if (filled) {
        slot.ad = unit;
        log::info("Appodeal -> onInterstitialLoaded");
        log::info("Appodeal -> getPredictedEcpm(): {0}", unit.ecpm);
        events.AppodealInterStishLoaded.invoke();
      } else {
        log::info("Appodeal -> onInterstitialFailedToLoad");
        events.AppodealInterStishFailLoaded.invoke();
      }
    });
  });
}

Routine AppodealManager::expiry(bool rewarded, int generation, double after) {
  co_await seconds(after);
  if (!network_) co_return;
  network_->post([this, rewarded, generation] {
    report([rewarded, generation](AppodealManager& m) {
      Slot& slot = rewarded ? m.rewarded_ : m.interstitial_;
      // If ad 3 was shown and ad 4 has loaded since, the timer of ad 3 finds generation 4 and
      // leaves the slot alone.
      if (slot.generation != generation || !slot.ad) return;  // shown or replaced meanwhile
      slot.ad.reset();
      log::info(rewarded ? "Appodeal -> onRewardedVideoExpired" : "Appodeal -> onInterstitialExpired");
    });
  });
}

void AppodealManager::RewardedRecache() { cache(true); }

// Asking has effects: an empty slot starts a load, and an ad priced too low for the current scene
// is thrown away. Until the wait after such a rejection ends, the answer is false without looking
// at the slot.
bool AppodealManager::IsRewarderLoaded() {
  if (isWhait) return false;
  if (!rewarded_.ad) {
    cache(true);
    return false;
  }
  const double ecpm = rewarded_.ad->ecpm;
  log::info("Appodeal -> Price Rewarder -> {0}", ecpm);
  KeyStatic& keys = KeyStatic::of(world());
  if (keys.AppodealCacheController) {
    const int scene = current_scene_number(world());
    // The price an ad must beat falls as the scene number rises. An ecpm of 6 passes in scene 12
    // through the third test, but is dropped in scene 11, where it would need more than 7. Above
    // 10 passes in any scene.
    const char* passed = ecpm > 10                  ? "Appodeal -> Price >10 -> "
                         : scene > 3 && ecpm > 7    ? "Appodeal -> Price >7 -> "
                         : scene > 11 && ecpm > 5   ? "Appodeal -> Price >5 -> "
                         : scene > 15 && ecpm > 3   ? "Appodeal -> Price >3 -> "
                                                    : nullptr;
    if (!passed) {
      log::info("Appodeal -> Destroy() {0}", ecpm);
      isWhait = true;
      rewarded_.ad.reset();
      start_routine(price_wait());
      return false;
    }
    log::info("{0}{1}", passed, ecpm);
  }
  keys.AppodealEnable.invoke();
  return true;
}

Routine AppodealManager::price_wait() {
  // A negative timer counts as 0. The flag is cleared before asking for the next ad, so its price
  // can be judged as soon as it arrives.
  co_await seconds(std::max(0, KeyStatic::of(world()).TimerReloadedAds));
  isWhait = false;
  cache(true);
}

bool AppodealManager::IsInterstisialLoaded() {
  if (!interstitial_.ad) {
    cache(false);
    return false;
  }
  log::info("Appodeal -> Price Interstisial -> {0}", interstitial_.ad->ecpm);
  return true;
}

void AppodealManager::ShowRewardedVideo() {
  AppodealStatic& events = AppodealStatic::of(world());
  if (!rewarded_.ad || !rewarded_.ad->can_show || showing_ > 0) {
    cache(true);
    // Refused: said so, or the key button would stay dead.
    events.AppodealRewarderShowFail.invoke();
    return;
  }
  events.AppodealRewarderShow.invoke();
  // Taken out of the slot before the show, so one ad cannot be shown twice and the next
  // IsRewarderLoaded call requests another.
  const SimulatedAdUnit unit = *std::exchange(rewarded_.ad, std::nullopt);
  start_routine(run_ad(true, unit));
}

void AppodealManager::ShowInterstitial() {
  AppodealStatic& events = AppodealStatic::of(world());
  // Unlike the rewarded check, this also refuses an ad marked precache, even though
  // IsInterstisialLoaded answers true for it.
  if (!interstitial_.ad || !interstitial_.ad->can_show || interstitial_.ad->precache || showing_ > 0) {
    cache(false);
    events.AppodealInterStishShowFail.invoke();
    return;
  }
  events.AppodealInterStishShow.invoke();
  const SimulatedAdUnit unit = *std::exchange(interstitial_.ad, std::nullopt);
  start_routine(run_ad(false, unit));
}

Routine AppodealManager::run_ad(bool rewarded, SimulatedAdUnit unit) {
  if (!network_) co_return;
  // Counted before the first wait, so a second show requested meanwhile is refused.
  ++showing_;
  AudioSystem::of(world()).set_paused(true);
  const bool failed = !unit.show_error.empty();
  network_->post([this, rewarded, failed] {
    report([rewarded, failed](AppodealManager& m) {
      AppodealStatic& events = AppodealStatic::of(m.world());
      if (failed) {
        (rewarded ? events.AppodealRewarderShowFail : events.AppodealInterStishShowFail).invoke();
        log::info(rewarded ? "Appodeal -> onRewardedVideoShowFailed" : "Appodeal -> onInterstitialShowFailed");
      } else {
        log::info(rewarded ? "Appodeal -> onRewardedVideoShown" : "Appodeal -> onInterstitialShown");
      }
    });
  });
  bool watched = false;
  // A failed show opens no screen and releases the sound straight away; its failure event follows
  // once update drains the report.
  if (!failed) {
    screen_.reset(AdScreen::open(world(), {rewarded ? rewardedUnit : interstitialUnit,
                                           rewarded ? "Rewarded" : "Interstitial", unit.length, unit.close_after},
                                 [this, rewarded] { clicked(rewarded); }));
    co_await until([this] { return !screen_.get() || screen_->finished(); });
    watched = screen_.get() && screen_->watched();
    if (AdScreen* s = screen_.get()) s->dismiss();
    screen_.reset();
  }
  --showing_;
  // The sound stays paused while another show is still counted.
  AudioSystem::of(world()).set_paused(showing_ > 0);
  if (failed) co_return;
  network_->post([this, rewarded, watched] {
    // The completions only set their flags; the frame raises their events.
    if (rewarded && watched) videoFinished = true;
    // An interstitial counts as finished however it was closed, while a rewarded ad needs a full
    // watch. The flag is set before the report is queued, so it is already up when the closing log
    // line is drained.
    if (!rewarded) interstisialFinish = true;
    report([rewarded, watched](AppodealManager& m) {
      if (rewarded && watched) log::info("Appodeal -> onRewardedVideoFinished. Reward: 1 coins");
      log::info(rewarded ? log::format("Appodeal -> onRewardedVideoClosed. Finished - {0}", watched ? "True" : "False")
                         : "Appodeal -> onInterstitialClosed");
      if (rewarded && !watched) KeyStatic::of(m.world()).OnActiveKeyUI.invoke(true);
    });
  });
}

}  // namespace lantern
