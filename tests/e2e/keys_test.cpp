// The demo's keys played headless by its script with advertisements on: a
// scene load into debt, the reminder on a tap, the debt window's ad, the key
// and the pause; a second run on the same data folder grants no start coin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "run.h"

namespace fs = std::filesystem;

namespace {

nlohmann::json read_settings(const fs::path& data) {
  std::ifstream in(data / "settings.json");
  return in ? nlohmann::json::parse(in) : nlohmann::json();
}

TEST(Keys, TheScriptGoesIntoDebtWatchesAnAdAndEarnsTheKeyBack) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  fs::create_directories(data);
  std::ofstream(data / "settings.json") << R"({"adsKey": 0})";
  const std::string run = "play --headless --seed 1 --data-dir " + data.string() +
                          " --remote-config " LANTERN_SOURCE_DIR "/content/remote-config-ads-on.json"
                          " --script " LANTERN_SOURCE_DIR "/content/demo/keys.script";
  RunResult r = run_lantern(run);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("[Error]"), std::string::npos) << r.out;
  expect_in_order(r.out, {
      "keys begin",
      "UPDATE START COIN",
      ">> PAY: OnTryLoadScene < 0",
      "in debt",
      "У вас долг по рекламе!!!",
      "Debug -> Есть и долг и реклама",
      "Покажем ревардед adMobRewardedMax",
      "AdMOb Rewarded with sound",
      "Rewarded ad rewarded the user.",
      "KeyManager -> OnAdsShowCompleted",
      ">> UPDATE COIN total after: 0",
      "KeyManager -> pause of 15 s",
      "Rewarded ad full screen content closed.",
      "KeyManager -> pause over",
      "keys end",
  });
  auto settings = read_settings(data);
  EXPECT_EQ(settings.value("adsKey", -99), 0) << settings.dump();
  EXPECT_EQ(settings.value("UpdateStartCoin", 0), 1) << settings.dump();

  r = run_lantern(run);
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("UPDATE START COIN"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("StartCoin: 3"), std::string::npos) << "the kept values show at the start";
  EXPECT_EQ(read_settings(data).value("adsKey", -99), 0);
}

}  // namespace
