// The advertising side of the wallet: which source to show, the offer and
// no-ads windows, the key for a watched ad and the pause after it.
#include <algorithm>
#include <charconv>

#include "economy/ad_adapters.h"
#include "economy/key_manager.h"
#include "economy/key_static.h"
#include "economy/scene_number.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/ui/graphic.h"

namespace lantern {

// Keeps one number per comma-separated entry, so positions in the result match positions in the
// text. An entry that is empty, overflows an int or has anything but a number between its spaces
// counts as 0, which is also a source index: "2, 5x," gives 2, 0, 0.
std::vector<int> parse_sort_order(const std::string& order) {
  std::vector<int> out;
  std::size_t at = 0;
  // Equality is let in so that a trailing comma still yields its last, empty entry; at then
  // becomes size + 1 and ends the loop.
  while (at <= order.size()) {
    std::size_t end = order.find(',', at);
    if (end == std::string::npos) end = order.size();
    std::string_view entry(order.data() + at, end - at);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    int v = 0;
    const auto [ptr, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), v);
    out.push_back(ec == std::errc() && ptr == entry.data() + entry.size() ? v : 0);
    at = end + 1;
  }
  return out;
}

// Adds or removes every hook from one table, so both directions use the same list and name.
// Removal finds a hook by owner and name, not by the lambda, so a name changed in only one
// direction would leave its hook behind.
void KeyManager::subscribe(bool on) {
  KeyStatic& keys = hub();
  StaticAdmob& admob = StaticAdmob::of(world());
  AppodealStatic& appodeal = AppodealStatic::of(world());
  struct Hook {
    CallbackList* list;
    const char* op;
    void (KeyManager::*call)();
  };
  const Hook hooks[] = {
      {&admob.RewarderLoadedAdSuccess, "OnAdIsLoaded", &KeyManager::OnAdIsLoaded},
      {&admob.InterstisLoadedAdSuccess, "OnAdIsLoaded", &KeyManager::OnAdIsLoaded},
      {&appodeal.AppodealRewarderLoaded, "OnAdIsLoaded", &KeyManager::OnAdIsLoaded},
      {&appodeal.AppodealInterStishLoaded, "OnAdIsLoaded", &KeyManager::OnAdIsLoaded},
      {&admob.RewardedOpenAdsFail, "OnActiveKey", &KeyManager::OnActiveKey},
      {&admob.InterstisOpenAdsFail, "OnActiveKey", &KeyManager::OnActiveKey},
      {&appodeal.AppodealRewarderShowFail, "OnActiveKey", &KeyManager::OnActiveKey},
      {&appodeal.AppodealInterStishShowFail, "OnActiveKey", &KeyManager::OnActiveKey},
      {&admob.RewardedShowSuccess, "OnAdsShowCompleted", &KeyManager::OnAdsShowCompleted},
      {&admob.InterstisShowSuccess, "OnAdsShowCompleted", &KeyManager::OnAdsShowCompleted},
      {&appodeal.AppodealRewarderFinish, "OnAdsShowCompleted", &KeyManager::OnAdsShowCompleted},
      {&appodeal.AppodealInterStishFinihsh, "OnAdsShowCompleted", &KeyManager::OnAdsShowCompleted},
      {&keys.OnClickGetKeyUI, "OnClickGetAdsButton", &KeyManager::OnClickGetAdsButton},
  };
  for (const Hook& h : hooks) {
    if (on) h.list->add(this, h.op, [this, call = h.call] { (this->*call)(); });
    else h.list->remove(this, h.op);
  }
}

// Guards the adapter pointers: source_ready calls it ahead of any use of a field, and && stops
// there when the field is empty.
bool KeyManager::present(const void* adapter, const char* field) {
  if (adapter) return true;
  // An empty field makes its source unavailable; said once per field.
  if (std::find(warned_missing_.begin(), warned_missing_.end(), field) == warned_missing_.end()) {
    warned_missing_.push_back(field);
    log::warning("KeyManager: no {0} on {1}; that ad source is unavailable", field, game_object()->name());
  }
  return false;
}

// A check with side effects: a unit without an ad starts its reload wait, and a ready one
// announces itself to the listeners. source_ready calls it before testing switches and scene, so a
// reload can start for a unit those tests would refuse.
bool KeyManager::admob_ready(AdMobUnit* unit, const char* field) {
  if (!present(unit, field) || !unit->CheckLoadedAds()) return false;
  log::info("Проверяем рекламу:{0}", unit->game_object()->name());
  OnAdIsLoaded();
  hub().CheckAdsEnable.invoke(true);
  hub().AdmobEnable.invoke();
  return true;
}

// Indices 0 and 1 are Appodeal, 2 to 4 AdMob rewarded and 5 to 7 AdMob interstitial, each group
// behind its own switches. Later scenes open more of them: with all switches on and ads loaded,
// scene 6 allows 0, 2, 3, 5 and 6. Any other index is never ready.
bool KeyManager::source_ready(int index) {
  const KeyStatic& k = hub();
  const int scene = current_scene_number(world());
  switch (index) {
    case 0: return present(appodealManager.get(), "appodealManager") && appodealManager->IsRewarderLoaded() &&
                   k.IsAppodealOn && scene > 2;
    case 1: return present(appodealManager.get(), "appodealManager") && appodealManager->IsInterstisialLoaded() &&
                   k.IsAppodealOn && k.IsAppodealInterstisial && scene > 12;
    case 2: return admob_ready(adMobRewardedMax.get(), "adMobRewardedMax") && k.IsAdMobOn;
    case 3: return admob_ready(adMobRewardedMedium.get(), "adMobRewardedMedium") && k.IsAdMobOn && scene > 5;
    case 4: return admob_ready(adMobRewardedMin.get(), "adMobRewardedMin") && k.IsAdMobOn && scene > 12;
    case 5: return admob_ready(adMobInterMax.get(), "adMobInterMax") && k.IsAdMobOn && k.IsAdmobInterstisialOn &&
                   scene > 2;
    case 6: return admob_ready(adMobInterMedium.get(), "adMobInterMedium") && k.IsAdMobOn &&
                   k.IsAdmobInterstisialOn && scene > 5;
    case 7: return admob_ready(adMobInterMin.get(), "adMobInterMin") && k.IsAdMobOn && k.IsAdmobInterstisialOn &&
                   scene > 12;
  }
  return false;
}

// The first ready entry in the sort order wins and later ones are not asked. With "4,2" on scene
// 6, source 4 is refused because it needs a scene above 12, so 2 decides the answer.
bool KeyManager::OnCheckAdsBoolReturn() {
  const std::vector<int> order = parse_sort_order(hub().SortOrderString);
  for (std::size_t p = 0; p < order.size(); ++p) {
    const int v = order[p];
    log::info("ADS -> Checking condition at index {0}, sortOrder value: {1}", p, v);
    if (v < 0 || v > 7) {
      log::warning("KeyManager: sort order entry {0} names no ad source; skipped", v);
      continue;
    }
    if (source_ready(v)) {
      log::info("Реклама есть!!! -> Condition met at index {0}, returning true", p);
      return true;
    }
  }
  NoAds();
  hub().CheckAdsEnable.invoke(false);
  return false;
}

// Only opens a window; the ad itself starts in OnClickGetAdsButtonConfirm.
void KeyManager::OnClickGetAdsButton() {
  if (OnCheckAdsBoolReturn()) {
    showGetCoinWindwos.invoke();
    hub().KeysShowWindowsGetCoin.invoke();
  } else {
    showNoAdsWindows.invoke();
    hub().KeysShowWindowsNoAds.invoke();
  }
}

// Call only with an index from 0 to 7 for which source_ready has just returned true: neither the
// array access nor the adapter pointers are checked here. The texts must stay in the order of the
// cases.
void KeyManager::show_source(int index) {
  static const char* const lines[] = {
      "Покажем ревардед Appodeal",          "Покажем Interstish Appodeal",
      "Покажем ревардед adMobRewardedMax",  "Покажем ревардед adMobRewardedMedium",
      "Покажем ревардед adMobRewardedMin",  "Покажем интерст adMobInterMax",
      "Покажем интерст adMobInterMedium",   "Покажем интерст adMobInterMin",
  };
  log::info(lines[index]);
  switch (index) {
    case 0: appodealManager->ShowRewardedVideo(); break;
    case 1: appodealManager->ShowInterstitial(); break;
    case 2: adMobRewardedMax->ShowRewardedAd(); break;
    case 3: adMobRewardedMedium->ShowRewardedAd(); break;
    case 4: adMobRewardedMin->ShowRewardedAd(); break;
    case 5: adMobInterMax->ShowInterstitialAd(); break;
    case 6: adMobInterMedium->ShowInterstitialAd(); break;
    case 7: adMobInterMin->ShowInterstitialAd(); break;
  }
}

// Asks the sources again instead of remembering the one found at the first click, since an ad may
// have gone or arrived while the offer was open.
void KeyManager::OnClickGetAdsButtonConfirm() {
  hub().KeysClickOnGetCointConfirm.invoke();
  for (int v : parse_sort_order(hub().SortOrderString)) {
    // The range test must precede show_source, which indexes its texts with v.
    if (v < 0 || v > 7 || !source_ready(v)) continue;
    show_source(v);
    return;
  }
  hub().KeysNoAdsAfterGetCoin.invoke();
  NoAds();
}

void KeyManager::CancelAdsWindows() {
  hub().OnActiveKeyUI.invoke(true);
  hub().OnActiveKeyGreenPoint.invoke(true);
}

void KeyManager::OnBorg() {
  // The pause is tested first, so while it runs no source is asked and none of the check's events
  // or reloads are set off.
  if (isTimer || !OnCheckAdsBoolReturn()) return;
  log::info("Debug -> Есть и долг и реклама");
  onBorgAndAdsEnable.invoke();
}

void KeyManager::OnAdIsLoaded() {
  log::info("KeyManager -> Реклама загружена -> OnActiveKeyGreenPoint: True");
  hub().OnActiveKeyGreenPoint.invoke(true);
}

void KeyManager::OnActiveKey() { hub().OnActiveKeyUI.invoke(true); }

// Reached from rewarded and interstitial ads of both networks, so each completed show counts the
// same. The count changes before UpdateCouinAfterAds, so its listeners run after the update, and
// the pause starts last.
void KeyManager::OnAdsShowCompleted() {
  log::info("KeyManager -> OnAdsShowCompleted");
  UpdateCount(+1);
  UpdateCouinAfterAds.invoke();
  StartTimer(hub().timerSecondBetweenAds);
}

// The key button is made active again even though nothing can be shown, so the player can ask once
// more; only the green point goes out.
void KeyManager::NoAds() {
  log::info("Нет рекламы");
  hub().NoLoadAdsCallBack.invoke();
  hub().OnActiveKeyUI.invoke(true);
  hub().OnActiveKeyGreenPoint.invoke(false);
}

void KeyManager::StartTimer(int seconds_total) { start_routine(countdown(seconds_total)); }

// Runs the pause between ads, with isTimer set for its whole length. The timer object and text are
// optional, and without them the pause still runs.
Routine KeyManager::countdown(int total) {
  if (timerGO) timerGO->set_active(true);
  if (timerText) timerText->set_text("");
  isTimer = true;
  log::info("KeyManager -> pause of {0} s", total);
  hub().OnActiveKeyGreenPoint.invoke(false);
  // The text stays empty for the first second, then shows what is left: a total of 3 gives 0:02,
  // 0:01 and 0:00, one second apart. A total of 0 or less skips the wait.
  for (int left = total - 1; left >= 0; --left) {
    co_await seconds(1);
    if (timerText) timerText->set_text(log::format("0:{0:02}", left));
  }
  // Cleared before OnCheckAds, so whatever that check sets off already sees the pause as over.
  isTimer = false;
  log::info("KeyManager -> pause over");
  OnCheckAds();
  hub().OnActiveKeyUI.invoke(true);
  if (timerGO) timerGO->set_active(false);
}

}  // namespace lantern
