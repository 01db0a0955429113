// The pictures the demo's objects show as it is played by taps: the hero's
// from its animation set, the stove's and the valve's from their states, the
// bar's item icons.
#include <algorithm>
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "host/game_host.h"
#include "inventory/inventory_bar.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/audio/sound_source.h"
#include "platform/render/cursor.h"
#include "platform/render/renderers.h"
#include "platform/ui/graphic.h"
#include "run.h"

using namespace lantern;

namespace {

// Plays `script` from `scene`, calling `look` after every frame.
void play(const std::string& scene, const std::string& script, const TempDir& data,
          const std::function<void(World&)>& look) {
  std::string why;
  GameConfig config;
  config.content = LANTERN_DEMO_DIR;
  config.first_scene = scene;
  config.data_folder = data.path();
  config.script = InputScript::parse(script, &why);
  ASSERT_TRUE(config.script) << why;
  GameHost host(std::move(config));
  ASSERT_TRUE(host.start(&why)) << why;
  RunLimits one;
  one.frames = 1;
  while (!host.script()->done()) {
    host.run(one);
    look(host.world());
  }
}

std::string picture_of(World& w, const char* path) {
  GameObject* o = w.find(path);
  auto* r = o ? o->get_component<SpriteRenderer>() : nullptr;
  return r && r->sprite ? r->sprite->name() : "";
}

// The clips the scene's sound sources are playing.
void listen(World& w, std::set<std::string>& heard) {
  for (SoundSource* s : w.find_objects_of_type<SoundSource>())
    if (s->is_playing() && s->get_clip()) heard.insert(s->get_clip()->name());
}

// The hero's picture at each frame, and where the hero stood then.
struct Seen {
  std::string picture;
  float x;
};

std::vector<Seen> play_furnace(const std::string& script, const TempDir& data, std::set<std::string>* heard = nullptr) {
  std::vector<Seen> seen;
  play("Furnace", script, data, [&](World& w) {
    if (heard) listen(w, *heard);
    GameObject* hero = w.find("Hero");
    ASSERT_NE(hero, nullptr);
    seen.push_back({picture_of(w, "Hero/Visual"), hero->position().x});
  });
  return seen;
}

// Each picture once, in the order first shown.
void add_new(std::vector<std::string>& shown, const std::string& picture) {
  if (shown.empty() || shown.back() != picture) shown.push_back(picture);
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

TEST(HeroLook, ATapOnTheFloorIsHeardAndTheWalkThere) {
  const TempDir data("lantern-hero-floor");
  std::set<std::string> heard;
  // The floor near the shelf's way-point.
  const auto seen = play_furnace("wait 0.3\ntap 450 150\nwait 1.5\n", data, &heard);
  ASSERT_FALSE(seen.empty());
  EXPECT_NEAR(seen.back().x, -3, 0.05) << "it walked to the shelf";
  EXPECT_TRUE(heard.contains("Tap"));
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](const std::string& c) { return c.starts_with("Step_Stone"); }))
      << "footsteps on the stone floor";
}

TEST(HeroLook, AnOreTappedWithoutTheBucketShowsThePuzzledPoseAndSoundsWrong) {
  const TempDir data("lantern-hero-wrong");
  std::set<std::string> heard;
  const auto seen = play_furnace("wait 0.3\ntap GreyOre\nwait 3.5\n", data, &heard);
  ASSERT_FALSE(seen.empty());
  std::size_t puzzled = 0;
  while (puzzled < seen.size() && seen[puzzled].picture != "HeroRightWrong") ++puzzled;
  ASSERT_LT(puzzled, seen.size()) << "the wrong tap shows no reaction";
  // Not before the hero has walked up to the ore, and it ends standing.
  EXPECT_GT(seen[puzzled].x, -1.5f);
  EXPECT_EQ(seen.back().picture, "HeroRightIdle");
  EXPECT_TRUE(heard.contains("Wrong")) << "the hero's first voice on a wrong tap";
}

TEST(FurnacePictures, TheStoveAndTheValveShowTheirStatesAndTheBarItsIconsWithSounds) {
  const TempDir data("lantern-furnace-pictures");
  std::vector<std::string> stove, valve;
  std::set<std::string> icons, heard, dragged;
  std::string script;
  {
    std::ifstream in(LANTERN_DEMO_DIR "/walkthrough.script");
    script.assign(std::istreambuf_iterator<char>(in), {});
  }
  play("Boot", script, data, [&](World& w) {
    listen(w, heard);
    if (!w.find("Stove")) return;  // the menu and level 1 come first
    add_new(stove, picture_of(w, "Stove"));
    add_new(valve, picture_of(w, "Valve/ValvePicture"));
    if (GameObject* drag = w.find("Canvas/Drag Image"))
      if (auto* image = drag->get_component<Image>(); image && image->enabled() && image->sprite())
        dragged.insert(image->sprite()->name());
    for (UIItem* icon : w.find_objects_of_type<UIItem>())
      if (icon->GetItem() && icon->GetImage())
        icons.insert(icon->GetImage()->sprite() ? icon->GetImage()->sprite()->name() : "no picture");
  });
  // Cold and shut, open while the ores go in, the bellows' puff, then
  // burning, with no cold frame between.
  EXPECT_EQ(stove, (std::vector<std::string>{"Stove", "StoveOpen", "StovePuff", "StoveFired"}));
  EXPECT_EQ(valve, (std::vector<std::string>{"Valve", "ValveHorizontal"}));
  EXPECT_EQ(icons, (std::set<std::string>{"ItemWrongNozzle", "ItemRightNozzle"}));
  for (const char* c : {"Tap", "PickUp", "Valve", "Stove"}) EXPECT_TRUE(heard.contains(c)) << c;
  // Both drags onto the tube carry the first icon of the bar.
  EXPECT_EQ(dragged, (std::set<std::string>{"ItemWrongNozzle", "ItemRightNozzle"}));

  // Resumed from the menu: the saved states put the same pictures back.
  std::string back_stove, back_valve;
  play("Boot", "wait 1\ntap ResumeButton\nwait 5\n", data, [&](World& w) {
    if (!w.find("Stove")) return;
    back_stove = picture_of(w, "Stove");
    back_valve = picture_of(w, "Valve/ValvePicture");
  });
  EXPECT_EQ(back_stove, "StoveFired");
  EXPECT_EQ(back_valve, "ValveHorizontal");
}

TEST(FurnacePictures, TheCursorIsAHandOverThingsThatCanBeUsed) {
  const TempDir data("lantern-furnace-cursor");
  std::vector<std::string> cursor;
  // The wall, the tube, the wall again, then a press on the toolbox.
  play("Furnace", "wait 0.5\nmove 640 600\nwait 0.2\nmove 1144 382\nwait 0.2\nmove 640 600\nwait 0.2\n"
                  "move 208 288\nwait 0.2\npress 208 288\nwait 0.2\n",
       data, [&](World& w) {
         const auto& t = Cursor::of(w).texture();
         add_new(cursor, t ? t->name() : "arrow");
       });
  EXPECT_EQ(cursor, (std::vector<std::string>{"arrow", "CursorHand", "arrow", "CursorHand", "CursorHandPressed"}));
}

TEST(MenuPictures, ThePlayButtonLooksPressedWhileHeld) {
  const TempDir data("lantern-menu-press");
  std::vector<std::string> shown;
  play("Boot", "wait 1.5\nmove 280 144\nwait 0.2\npress 280 144\nwait 0.2\nrelease 280 144\nframes 2\n", data,
       [&](World& w) {
         if (w.find("PlayButton")) add_new(shown, picture_of(w, "PlayButton/PlayButtonPicture"));
       });
  EXPECT_EQ(shown, (std::vector<std::string>{"ButtonBlank", "ButtonBlankPressed", "ButtonBlank"}));
}

TEST(CutscenePictures, TheLidComesOffAndTheLampLights) {
  const TempDir data("lantern-cut-pictures");
  std::vector<std::string> lamp;
  bool lid_seen = false, lid_gone = false;
  play("Cutscenes", "wait 5\n", data, [&](World& w) {
    add_new(lamp, picture_of(w, "LampPicture"));
    GameObject* lid = w.find("Chest/Lid");
    lid_seen = lid_seen || (lid && lid->active_in_hierarchy() && !picture_of(w, "Chest/Lid").empty());
    lid_gone = !lid || !lid->active_in_hierarchy();  // the search skips inactive objects
  });
  EXPECT_EQ(lamp, (std::vector<std::string>{"LampDark", "LampLit"}));
  EXPECT_TRUE(lid_seen) << "the shut chest shows its lid";
  EXPECT_TRUE(lid_gone) << "the opened chest shows none";
}

TEST(HeroLook, TheWalkLevelShowsEveryFacing) {
  const TempDir data("lantern-hero-facings");
  std::string script;
  {
    std::ifstream in(LANTERN_DEMO_DIR "/walk.script");
    script.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::set<std::string> shown;
  play("Walk", script, data, [&](World& w) { shown.insert(picture_of(w, "Hero/Visual")); });
  // Standing and both walking frames, for each way the paths go; never
  // without a picture.
  std::set<std::string> expected;
  for (const char* facing : {"Right", "Left", "Up", "Down"})
    for (const char* pose : {"Idle", "WalkA", "WalkB"}) expected.insert(std::string("Hero") + facing + pose);
  EXPECT_EQ(shown, expected);
}
