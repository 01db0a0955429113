#pragma once
// The hub through which the wallet, the advertisement layer, the hint screens,
// the scene loader and analytics talk without references: counters, remotely
// tuned settings and events. One per world (two games keep two balances), so
// `KeyStatic::Get()` reads the running world's.
#include <cstdint>
#include <string>

#include "core/event_channels.h"

namespace lantern {

class World;

struct KeyStatic {
  // The running world's hub; the world's own with of(). Never null while a
  // world exists.
  static KeyStatic& Get();
  static KeyStatic& of(World& w);

  std::int32_t keyCount = 0;  // negative: the player owes advertisements
  bool isUseKeyOnMainHelp = true;
  std::int32_t timerSecondBetweenAds = 15;
  bool FirstInterstisial = false;
  std::int32_t BorgCanBe = -50;  // hints are sold while the balance is above it
  std::int32_t TimerReloadedAds = 30;
  bool IsAppodealOn = true;
  bool IsAdMobOn = true;
  bool IsAdmobInterstisialOn = true;
  bool IsAppodealInterstisial = true;
  bool IsAds = true;
  std::string SortOrderString = "0,1,2,3,4,5,6,7";
  bool AppodealCacheController = false;

  CallbackListOf<bool> OnActiveKeyUI;
  CallbackListOf<bool> OnActiveKeyGreenPoint;
  CallbackList OnClickGetKeyUI;
  CallbackList NoLoadAdsCallBack;
  CallbackList KeyCountUpdate;
  CallbackList OnAddKey;
  CallbackList OnUseKey;
  CallbackListOf<int> KeyLoadSceneAsync;
  CallbackListOf<int> PurchaiseCoin;
  CallbackListOf<int> UpdateCoinOneAttempt;
  CallbackList KeyBorg;
  CallbackList PayCoinEvent;
  CallbackList KeyUsedScene;
  CallbackList KeyUsedMainHelp;
  CallbackListOf<bool> CheckAdsEnable;
  CallbackList KeysShowWindowsGetCoin;
  CallbackList KeysShowWindowsNoAds;
  CallbackList KeysClickOnGetCointConfirm;
  CallbackList KeysNoAdsAfterGetCoin;
  CallbackList AppodealEnable;
  CallbackList AdmobEnable;
};

}  // namespace lantern
