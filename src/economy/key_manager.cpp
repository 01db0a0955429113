/*
 * Keeps the key balance in the world's KeyStatic hub, mirrors it into Settings and takes payment
 * in keys. A scene load enters at KeyManager::KeyLoadSceneAsync, which raises a hub event;
 * KeyPaymant hears it and calls back into UseKey, and UpdateCount then changes, saves and
 * announces the balance. Hub listeners are added in awake and removed in on_destroy, so a
 * component hears the hub only between those two calls.
 */
#include "economy/key_manager.h"

#include "core/game_progress_manager.h"
#include "economy/ad_adapters.h"
#include "economy/key_static.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"
#include "platform/ui/graphic.h"

namespace lantern {

LANTERN_REGISTER(KeyManager) {
  LANTERN_FIELD(StartKeyCount);
  LANTERN_FIELD(timerSecondBetweenAds);
  LANTERN_FIELD(prefKey);
  LANTERN_OP(UpdateCount);
  LANTERN_OP(UseKey);
  LANTERN_OP(OnAddKey);
  LANTERN_OP(OnUseKey);
  LANTERN_OP(OnPurchaiseCoin);
  LANTERN_FIELD(onBorgAndAdsEnable);
  LANTERN_FIELD(timerGO);
  LANTERN_FIELD(timerText);
  LANTERN_FIELD(showGetCoinWindwos);
  LANTERN_FIELD(showNoAdsWindows);
  LANTERN_FIELD(UpdateCouinAfterAds);
  LANTERN_FIELD(adMobRewardedMax);
  LANTERN_FIELD(adMobRewardedMedium);
  LANTERN_FIELD(adMobRewardedMin);
  LANTERN_FIELD(adMobInterMax);
  LANTERN_FIELD(adMobInterMedium);
  LANTERN_FIELD(adMobInterMin);
  LANTERN_FIELD(appodealManager);
  LANTERN_FIELD(isTimer);
  LANTERN_OP(OnCheckAds);
  LANTERN_OP(OnClickGetAdsButton);
  LANTERN_OP(OnClickGetAdsButtonConfirm);
  LANTERN_OP(CancelAdsWindows);
  LANTERN_OP(OnBorg);
  LANTERN_OP(OnAdIsLoaded);
  LANTERN_OP(OnActiveKey);
  LANTERN_OP(OnAdsShowCompleted);
  LANTERN_OP(NoAds);
  LANTERN_OP(StartTimer);
}

LANTERN_REGISTER(KeyPaymant) {
  LANTERN_FIELD(keymanager);
  LANTERN_FIELD(OnOpenMailHelp);
  LANTERN_FIELD(onBorg);
  LANTERN_FIELD(onPayCoin);
  LANTERN_OP(OnTryLoadScene);
  LANTERN_OP(ClickOnMainHelp);
  LANTERN_OP(OnBorg);
}

namespace {

// A missing progress manager counts as ads off, and with ads off KeyPaymant charges nothing.
bool ads_on() {
  GameProgressManager* state = GameProgressManager::Manager();
  return state && state->IsAds;
}

}  // namespace

// ---- KeyManager ----

KeyStatic& KeyManager::hub() const { return KeyStatic::of(const_cast<KeyManager*>(this)->world()); }

void KeyManager::awake() {
  KeyStatic& keys = hub();
  keys.timerSecondBetweenAds = timerSecondBetweenAds;
  Settings& settings = world().settings();
  // The presence of prefKey marks a returning player. Renaming the key would hide the stored
  // balance and grant StartKeyCount again.
  if (settings.has_key(prefKey)) {
    keys.keyCount = settings.get_int(prefKey);
    // A restored balance is only redrawn; going through UpdateCount would add it a second time and
    // animate it as a gain.
    keys.KeyCountUpdate.invoke();
  } else {
    // The first run uses the normal path, which also writes prefKey, so the next start takes the
    // branch above.
    UpdateCount(StartKeyCount);
  }
  // Held by handle and removed at destruction: a copy of this component (a
  // scene entered again) must not leave a dead receiver behind.
  keys.OnAddKey.add(this, "OnAddKey", [this] { OnAddKey(); });
  keys.OnUseKey.add(this, "OnUseKey", [this] { OnUseKey(); });
  keys.PurchaiseCoin.add(this, "OnPurchaiseCoin", [this](int n) { OnPurchaiseCoin(n); });
  subscribe(true);
  wallet_token_ = world().provide<KeyWallet>(this);
}

void KeyManager::on_destroy() {
  KeyStatic& keys = hub();
  keys.OnAddKey.remove(this, "OnAddKey");
  keys.OnUseKey.remove(this, "OnUseKey");
  keys.PurchaiseCoin.remove(this, "OnPurchaiseCoin");
  subscribe(false);
  wallet_token_.reset();
}

void KeyManager::UpdateCount(int delta) {
  KeyStatic& keys = hub();
  log::info(">> UPDATE COIN: {0}, total before: {1}", delta, keys.keyCount);
  // There is no floor here: a balance of 0 charged one key becomes -1, which is how debt arises.
  keys.keyCount += delta;
  Settings& settings = world().settings();
  settings.set_int(prefKey, keys.keyCount);
  settings.save();
  log::info(">> UPDATE COIN total after: {0}", keys.keyCount);
  // Listeners receive the change, not the total, and read the total from the hub. The balance must
  // therefore be updated before this call: going from 3 by +2 they get 2 and find 5.
  keys.UpdateCoinOneAttempt.invoke(delta);
}

void KeyManager::UseKey(int n) {
  log::info(">> USE KEY");
  UpdateCount(-n);
}

int KeyManager::Count() const { return hub().keyCount; }
void KeyManager::RaiseDebt() { hub().KeyBorg.invoke(); }
void KeyManager::KeyLoadSceneAsync(int scene) { hub().KeyLoadSceneAsync.invoke(scene); }

// ---- KeyPaymant ----

void KeyPaymant::awake() {
  KeyStatic& keys = KeyStatic::of(world());
  keys.KeyLoadSceneAsync.add(this, "OnTryLoadScene", [this](int scene) { OnTryLoadScene(scene); });
  keys.KeyBorg.add(this, "OnBorg", [this] { OnBorg(); });
}

void KeyPaymant::on_destroy() {
  KeyStatic& keys = KeyStatic::of(world());
  keys.KeyLoadSceneAsync.remove(this, "OnTryLoadScene");
  keys.KeyBorg.remove(this, "OnBorg");
}

// Callers get no result back: without a keymanager the balance stays as it is and they carry on.
void KeyPaymant::use_key() {
  if (keymanager) {
    keymanager->UseKey(1);
  } else {
    log::error("KeyPaymant: no keymanager on {0}; the key is not taken", game_object()->name());
  }
}

void KeyPaymant::OnTryLoadScene(int scene) {
  // Scenes 0 and 1 are free, so a key is first taken for scene 2.
  if (scene <= 1 || !ads_on()) return;
  KeyStatic& keys = KeyStatic::of(world());
  // Taken before the charge, since use_key lowers keyCount: a last key logs as >0 although 0
  // remain.
  const int before = keys.keyCount;
  use_key();
  keys.PayCoinEvent.invoke();
  keys.KeyUsedScene.invoke();
  onPayCoin.invoke();
  log::info(before > 0 ? ">> PAY: OnTryLoadScene >0" : ">> PAY: OnTryLoadScene < 0");
}

void KeyPaymant::ClickOnMainHelp() {
  KeyStatic& keys = KeyStatic::of(world());
  if (!ads_on() || !keys.isUseKeyOnMainHelp) {
    OnOpenMailHelp.invoke();
    return;
  }
  // With BorgCanBe at -50, a balance of -49 still buys a hint and drops to -50; the next click
  // gets the offer. A positive balance passes whatever BorgCanBe holds.
  if (keys.keyCount > 0 || keys.keyCount > keys.BorgCanBe) {
    OnOpenMailHelp.invoke();
    use_key();
    keys.PayCoinEvent.invoke();
    keys.KeyUsedMainHelp.invoke();
    onPayCoin.invoke();
    return;
  }
  keys.OnClickGetKeyUI.invoke();
}

void KeyPaymant::OnBorg() {
  if (!ads_on()) return;
  log::info("У вас долг по рекламе!!!");
  onBorg.invoke();
}

}  // namespace lantern
