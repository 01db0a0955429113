#pragma once
// The wallet: the key balance and its persistence (KeyManager), the charges
// for scene loads and hint screens and the debt reminder (KeyPaymant).
#include <cstdint>
#include <string>

#include "contracts/key_wallet.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"
#include "platform/engine/services.h"

namespace lantern {

struct KeyStatic;

class KeyManager : public Component, public KeyWallet {
  LANTERN_TYPE(KeyManager, Component)

 public:
  std::int32_t StartKeyCount = 5;  // the balance of a first run
  std::int32_t timerSecondBetweenAds = 60;
  std::string prefKey = "adsKey";

  // The only change of the balance: stored at once, then announced.
  void UpdateCount(int delta);
  // Takes n keys whatever the balance.
  void UseKey(int n);
  void OnAddKey() { UpdateCount(+1); }
  void OnUseKey() { UpdateCount(-1); }
  void OnPurchaiseCoin(int n) { UpdateCount(n); }

  // KeyWallet
  int Count() const override;
  void RaiseDebt() override;
  void KeyLoadSceneAsync(int scene) override;

  void awake() override;
  void on_destroy() override;

 private:
  KeyStatic& hub() const;
  MemberToken wallet_token_;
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
