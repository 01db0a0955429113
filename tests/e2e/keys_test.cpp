// The demo's keys played headless by its script with advertisements on: a
// scene load into debt, the reminder on a tap, the debt window's ad, the key
// and the pause; a second run on the same data folder grants no start coin;
// and the ad, while it plays, covers the whole frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "pictures.h"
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
      "Rewarded ad was clicked.",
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

TEST(Keys, TheSimulatedAdCoversTheWholeFrame) {
  TempDir tmp;
  const fs::path data = tmp.path() / "data";
  fs::create_directories(data);
  std::ofstream(data / "settings.json") << R"({"adsKey": 0})";
  // keys.script up to the ad, then two seconds into it.
  std::ifstream in(LANTERN_SOURCE_DIR "/content/demo/keys.script");
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t cut = whole.find("log the ad plays");
  ASSERT_NE(cut, std::string::npos);
  const fs::path script = tmp.path() / "ad.script";
  std::ofstream(script) << whole.substr(0, cut) << "wait 2\n";
  const fs::path shot = tmp.path() / "ad.png";
  RunResult r = run_lantern("play --headless --seed 1 --data-dir " + data.string() +
                            " --remote-config " LANTERN_SOURCE_DIR "/content/remote-config-ads-on.json --script " +
                            script.string() + " --screenshot " + shot.string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("Rewarded ad full screen content closed."), std::string::npos) << r.out;
  Picture p(shot);
  ASSERT_TRUE(p);
  ASSERT_EQ(p.width(), 1280);
  // The ad's picture, the game nowhere: its dark edge in the corners, its
  // lighter field across the middle.
  const struct {
    int x, y;
    SDL_Color want;
  } points[] = {
      {15, 15, {36, 44, 78, 255}},    {15, 705, {36, 44, 78, 255}},   {1265, 705, {36, 44, 78, 255}},
      {640, 20, {36, 44, 78, 255}},   {300, 200, {62, 70, 118, 255}}, {1000, 520, {62, 70, 118, 255}},
      {150, 650, {62, 70, 118, 255}}, {900, 250, {62, 70, 118, 255}},
  };
  for (const auto& c : points) {
    const SDL_Color got = p.at(c.x, c.y);
    EXPECT_LE(std::abs(got.r - c.want.r) + std::abs(got.g - c.want.g) + std::abs(got.b - c.want.b), 12)
        << c.x << "," << c.y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
  }
}

}  // namespace
