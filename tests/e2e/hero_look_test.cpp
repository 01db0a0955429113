// The demo's character as drawn: the picture its animation set puts on the
// hero while the furnace level is played by taps.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "host/game_host.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/render/renderers.h"
#include "run.h"

using namespace lantern;

namespace {

// The hero's picture name at each frame, and where the hero stood then.
struct Seen {
  std::string picture;
  float x;
};

std::vector<Seen> play_furnace(const std::string& script, const TempDir& data) {
  std::vector<Seen> seen;
  std::string why;
  GameConfig config;
  config.content = LANTERN_DEMO_DIR;
  config.first_scene = "Furnace";
  config.data_folder = data.path();
  config.script = InputScript::parse(script, &why);
  EXPECT_TRUE(config.script) << why;
  GameHost host(std::move(config));
  EXPECT_TRUE(host.start(&why)) << why;
  GameObject* hero = host.world().find("Hero");
  GameObject* visual = host.world().find("Hero/Visual");
  auto* look = visual ? visual->get_component<SpriteRenderer>() : nullptr;
  EXPECT_NE(look, nullptr);
  if (!look) return seen;
  while (!host.script()->done()) {
    RunLimits one;
    one.frames = 1;
    host.run(one);
    seen.push_back({look->sprite ? look->sprite->name() : "", hero->position().x});
  }
  return seen;
}

// The pictures shown while the hero walks one way, after the first tenth of
// a second of each walk: the controller passes the velocity on that often.
// (Physics steps less often than frames, so the way is read over four frames.)
std::set<std::string> pictures_while(const std::vector<Seen>& seen, bool (*moving)(float dx)) {
  std::set<std::string> out;
  int run = 0;
  for (std::size_t i = 4; i < seen.size(); ++i) {
    run = moving(seen[i].x - seen[i - 4].x) ? run + 1 : 0;
    if (run > 8) out.insert(seen[i].picture);
  }
  return out;
}

}  // namespace

TEST(HeroLook, TheWalkAnimatesAndTurnsAndTheStandFacesTheLastWay) {
  const TempDir data("lantern-hero-walk");
  // Right to the shelf, then left to the exit and back to the menu.
  const auto seen = play_furnace("wait 0.3\ntap Bucket\nwait 2\ntap Exit\nwait 1.2\n", data);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().picture, "HeroRightIdle");
  EXPECT_EQ(pictures_while(seen, [](float dx) { return dx > 0.001f; }),
            (std::set<std::string>{"HeroRightIdle", "HeroRightWalkA", "HeroRightWalkB"}));
  EXPECT_EQ(pictures_while(seen, [](float dx) { return dx < -0.001f; }),
            (std::set<std::string>{"HeroLeftIdle", "HeroLeftWalkA", "HeroLeftWalkB"}));
}

TEST(HeroLook, AnOreTappedWithoutTheBucketShowsThePuzzledPose) {
  const TempDir data("lantern-hero-wrong");
  const auto seen = play_furnace("wait 0.3\ntap GreyOre\nwait 3.5\n", data);
  ASSERT_FALSE(seen.empty());
  std::size_t puzzled = 0;
  while (puzzled < seen.size() && seen[puzzled].picture != "HeroRightWrong") ++puzzled;
  ASSERT_LT(puzzled, seen.size()) << "the wrong tap shows no reaction";
  // Not before the hero has walked up to the ore, and it ends standing.
  EXPECT_GT(seen[puzzled].x, -1.5f);
  EXPECT_EQ(seen.back().picture, "HeroRightIdle");
}
