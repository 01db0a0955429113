// The simulated full-screen ad: it takes every tap, counts down, shows its
// close button only once it has run, closes by itself headless, and reports
// taps on its body as clicks.
#include "economy_fixture.h"

#include <chrono>
#include <thread>

#include "economy/ad_adapters.h"
#include "economy/ad_screen.h"
#include "platform/audio/audio.h"
#include "platform/engine/screen.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/input.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// Puts a simulated rewarded ad over a game button that fills the screen and checks where taps
// land, when the ad leaves and what it pays. The fixture counts the button's taps and the clicks,
// rewards and closes that StaticAdmob reports. A test shows an ad, moves the world on with steps
// or taps, then reads those counters and the audio pause. Latency and length come from the world's
// settings, so they are written before the ad is loaded.
constexpr const char* kKey = "0123456789abcdef0123456789abcdef0123456789ABCDEF";

class AdScreenTest : public Wallet {
 protected:
  void SetUp() override {
    Wallet::SetUp();
    Screen::of(*world).set_resolution(1280, 720, FullScreenMode::Windowed);
    GameObject* cam = world->create_object("Camera", scene);
    cam->set_tag("MainCamera");
    cam->set_position({0, 0, -10});
    cam->add_component<Camera>();
    // A game button filling the screen, on a canvas of its own.
    GameObject* canvas = world->create_object("GameCanvas", scene);
    // The game's canvas sorts at 100, so the ad can take the taps only if its own canvas sorts
    // higher, which the first test checks.
    canvas->add_component<Canvas>()->set_sorting_order(100);
    GameObject* b = world->create_object("GameButton", canvas);
    auto* rt = b->add_component<RectTransform>();
    // Anchors from 0 to 1 with a zero size delta stretch the button over its whole canvas, so a
    // tap that gets past the ad is sure to be counted.
    rt->set_anchors({0, 0}, {1, 1});
    rt->set_size_delta({0, 0});
    b->add_component<Image>();
    b->add_component<Button>()->on_click().add_listener([this] { ++game_taps; });
    StaticAdmob& admob = StaticAdmob::of(*world);
    admob.RewardedClicked.add(nullptr, "clicked", [this] { ++ad_clicks; });
    admob.RewardedShowSuccess.add(nullptr, "reward", [this] { ++rewards; });
    admob.RewardedCloseAdsSucces.add(nullptr, "closed", [this] { ++closes; });
  }
  // The middle part of the setting's name must equal the _adUnitId given in show: unit("Length",
  // 3) writes Ads.r-unit.Length.
  void unit(const std::string& name, double value) {
    world->settings().set_float("Ads.r-unit." + name, static_cast<float>(value));
  }
  // A loaded AdMob rewarded unit of this length, on screen.
  AdScreen* show(double length) {
    unit("Latency", 0);
    unit("Length", length);
    rewarded = world->create_object("Rewarded", scene)->add_component<AdMobRewarded>();
    rewarded->_adUnitId = "r-unit";
    rewarded->LoadRewardedAd();
    // With the latency at 0 this one step is enough for the load to be answered, so the ad can be
    // shown straight after it.
    world->step();
    rewarded->ShowRewardedAd();
    return screen();
  }
  // Searches anew at each call, so the result turns null once the ad has closed, while a pointer
  // kept from show would dangle.
  AdScreen* screen() { return world->find_object_of_type<AdScreen>(); }
  // Press and release get a frame each, so one tap also moves the world on by two frames, 0.1 s at
  // the fixture's 0.05 s.
  void tap(Vec2 p) {
    Input& in = Input::of(*world);
    in.pointer_move(p);
    in.pointer_button(0, true, p);
    world->step();
    in.pointer_button(0, false, p);
    world->step();
  }
  // Needs an ad on screen. It also has to work while the close button is still hidden, since the
  // watched-window test takes the point at the start.
  Vec2 close_point() {
    return screen()->game_object()->find_child("AdBody/AdClose")->get_component<RectTransform>()->screen_rect().center();
  }

  AdMobRewarded* rewarded = nullptr;
  int game_taps = 0, ad_clicks = 0, rewards = 0, closes = 0;
};

TEST_F(AdScreenTest, TheAdTakesEveryTapCountsDownAndClosesAtItsLengthHeadless) {
  AdScreen* ad = show(3);
  ASSERT_NE(ad, nullptr);
  EXPECT_GT(ad->game_object()->get_component<Canvas>()->sorting_order(), 100);
  EXPECT_TRUE(AudioSystem::of(*world).paused());
  EXPECT_EQ(ad->countdown(), "3");
  // A tap meant for the game's button is a click on the ad.
  tap({640, 360});
  EXPECT_EQ(game_taps, 0);
  EXPECT_EQ(ad_clicks, 1);
  EXPECT_TRUE(logged("Rewarded ad was clicked."));
  std::vector<std::string> seen;
  // screen() is asked before ad is touched, because ad is gone once the screen closes. A label is
  // stored only when it changes, so about sixty frames shrink to 3, 2, 1.
  while (screen() && !ad->finished()) {
    if (seen.empty() || seen.back() != ad->countdown()) seen.push_back(ad->countdown());
    EXPECT_FALSE(ad->close_shown()) << ad->elapsed();
    world->step();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1"}));
  world->step();
  EXPECT_EQ(screen(), nullptr) << "headless, the ad closes at its length";
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(AudioSystem::of(*world).paused());
  tap({640, 360});
  EXPECT_EQ(game_taps, 1) << "the game takes taps again";
}

TEST_F(AdScreenTest, AtTheWindowTheCloseButtonComesAfterTheLengthAndClosesTheAd) {
  Screen::of(*world).set_watched(true);  // as the host says of a window a person sees
  AdScreen* ad = show(2);
  const Vec2 close = close_point();
  // Early, where the close button will be, the tap lands on the ad's body.
  tap(close);
  EXPECT_EQ(ad_clicks, 1);
  EXPECT_FALSE(ad->close_shown());
  world->run_seconds(2.5);
  ASSERT_EQ(screen(), ad) << "a watched ad waits for its close button";
  EXPECT_TRUE(ad->close_shown());
  EXPECT_EQ(ad->countdown(), "");
  EXPECT_TRUE(AudioSystem::of(*world).paused());
  EXPECT_EQ(rewards, 0);
  tap(close);
  // Still the one click from the early tap: the same point now hits the close button, which does
  // not count as a click on the ad.
  EXPECT_EQ(ad_clicks, 1);
  world->step();
  EXPECT_EQ(screen(), nullptr);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(AudioSystem::of(*world).paused());
  EXPECT_EQ(game_taps, 0);
}

TEST_F(AdScreenTest, ClosingBeforeTheLengthEarnsNothingAndGivesTheKeyButtonBack) {
  int key_ui_on = 0;
  // Adding the bool counts the calls with true and ignores those with false.
  keys().OnActiveKeyUI.add(nullptr, "t", [&](bool on) { key_ui_on += on; });
  AdScreen* ad = show(5);
  world->run_seconds(1);
  ad->close();
  world->step();
  world->step();
  EXPECT_EQ(screen(), nullptr);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(key_ui_on, 1);
  EXPECT_FALSE(AudioSystem::of(*world).paused());
}

TEST_F(AdScreenTest, AnAppodealClickArrivesThroughTheHandOver) {
  GameObject* o = world->create_object("Appodeal", scene);
  auto* appodeal = o->add_component<AppodealManager>();
  appodeal->appKey = kKey;
  world->settings().set_float("Ads.appodeal.rewarded.Latency", 0);
  world->settings().set_float("Ads.appodeal.rewarded.Length", 2);
  world->step();
  appodeal->RewardedRecache();
  // The answer comes from another thread on real time, so each turn steps the world and then
  // sleeps; 200 turns bound the wait.
  for (int i = 0; i < 200 && !appodeal->IsRewarderLoaded(); ++i) {
    world->step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  appodeal->ShowRewardedVideo();
  world->step();
  ASSERT_NE(screen(), nullptr);
  tap({640, 360});
  for (int i = 0; i < 200 && !logged("Appodeal -> onRewardedVideoClicked"); ++i) {
    world->step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(logged("Appodeal -> onRewardedVideoClicked"));
  EXPECT_EQ(game_taps, 0);
}

TEST_F(AdScreenTest, AnAdapterDestroyedOrSwitchedOffMidShowTakesItsAdAway) {
  for (bool destroy : {true, false}) {
    show(5);
    ASSERT_NE(screen(), nullptr);
    if (destroy)
      world->destroy(rewarded->game_object());
    else
      rewarded->game_object()->set_active(false);
    world->step();
    world->step();
    EXPECT_EQ(screen(), nullptr) << destroy;
    EXPECT_FALSE(AudioSystem::of(*world).paused()) << destroy;
    tap({640, 360});
    // game_taps runs on across both rounds: the destroy round brings it to 1, the switched-off
    // round to 2.
    EXPECT_EQ(game_taps, destroy ? 1 : 2) << "the game takes taps again";
  }
}

}  // namespace
