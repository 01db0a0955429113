#pragma once
// The wallet: the key balance and its persistence (KeyManager), the charges
// for scene loads and hint screens and the debt reminder (KeyPaymant).
#include <cstdint>
#include <string>
#include <vector>

#include "contracts/key_wallet.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/routine.h"
#include "platform/engine/services.h"

namespace lantern {

struct KeyStatic;
class AdMobInterstitial;
class AdMobRewarded;
class AdMobUnit;
class AppodealManager;
class GameObject;
class Text;

// The eight ad sources in a sort order: each entry a decimal index, an entry
// that does not parse counts as 0.
std::vector<int> parse_sort_order(const std::string& order);

class KeyManager : public Component, public KeyWallet {
  LANTERN_TYPE(KeyManager, Component)

 public:
  std::int32_t StartKeyCount = 5;  // the balance of a first run
  std::int32_t timerSecondBetweenAds = 60;
  std::string prefKey = "adsKey";

  // The advertising side.
  Event onBorgAndAdsEnable;   // in debt and an ad is there: the pay-back offer
  Handle<GameObject> timerGO;  // the pause countdown
  Handle<Text> timerText;
  Event showGetCoinWindwos, showNoAdsWindows, UpdateCouinAfterAds;
  Handle<AdMobRewarded> adMobRewardedMax, adMobRewardedMedium, adMobRewardedMin;
  Handle<AdMobInterstitial> adMobInterMax, adMobInterMedium, adMobInterMin;
  Handle<AppodealManager> appodealManager;
  bool isTimer = false;

  // The only change of the balance: stored at once, then announced.
  void UpdateCount(int delta);
  // Takes n keys whatever the balance.
  void UseKey(int n);
  void OnAddKey() { UpdateCount(+1); }
  void OnUseKey() { UpdateCount(-1); }
  void OnPurchaiseCoin(int n) { UpdateCount(n); }

  // Is any source available now? Probes in the sort order, stopping at the first.
  bool OnCheckAdsBoolReturn();
  void OnCheckAds() { OnCheckAdsBoolReturn(); }
  void OnClickGetAdsButton();
  // Shows the first available source.
  void OnClickGetAdsButtonConfirm();
  void CancelAdsWindows();
  void OnBorg();
  void OnAdIsLoaded();
  void OnActiveKey();
  void OnAdsShowCompleted();
  void NoAds();
  void StartTimer(int seconds);

  // KeyWallet
  int Count() const override;
  void RaiseDebt() override;
  void KeyLoadSceneAsync(int scene) override;

  void awake() override;
  void on_destroy() override;

 private:
  KeyStatic& hub() const;
  // Evaluates source `index`'s condition, with the probe's side effects.
  bool source_ready(int index);
  bool admob_ready(AdMobUnit* unit, const char* field);
  bool present(const void* adapter, const char* field);
  void show_source(int index);
  void subscribe(bool on);
  Routine countdown(int seconds);
  MemberToken wallet_token_;
  std::vector<std::string> warned_missing_;
};

class KeyPaymant : public Component {
  LANTERN_TYPE(KeyPaymant, Component)

 public:
  Handle<KeyManager> keymanager;
  Event OnOpenMailHelp;  // opens the hint screen
  Event onBorg;          // shows the debt reminder
  Event onPayCoin;

  // Charges a key for loading scenes above 1; the load is never refused.
  void OnTryLoadScene(int scene);
  // The hint button: opens the hint screen (charging a key while ads are on)
  // or, at the debt floor, the get-a-key offer instead.
  void ClickOnMainHelp();
  void OnBorg();

  void awake() override;
  void on_destroy() override;

 private:
  void use_key();
};

}  // namespace lantern
