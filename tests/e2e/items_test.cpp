// The items level of the demo played headless: picking up, combining and
// using items, and what reaches the save file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run.h"

namespace fs = std::filesystem;

namespace {

std::string play(const TempDir& tmp, const std::string& script) {
  RunResult r = run_lantern("play --headless --scene Items --data-dir " + (tmp.path() / "data").string() +
                            " --script " + script);
  EXPECT_EQ(r.code, 0) << r.out;
  return r.out;
}
}  // namespace

TEST(ItemsLevel, TheScriptedRunPicksUpCombinesAndUsesItems) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "data");
  const std::string out = play(tmp, LANTERN_SOURCE_DIR "/content/demo/items.script");
  expect_in_order(out, {
      "items script begins",
      "AddItem >: Oil added!",
      "AddItem >: Lamp added!",
      "Items demo: oil and a lamp from the shelf",
      "AddItem >: Knife added!",
      "AddItem >: Rope added!",
      "SET START COMPARE",
      "START CHECK COMPARE",
      "Try Compare: Lamp, Oil ",
      "COMPARE!!! ",
      "AddItem >: LitLamp added!",
      "Items demo: the lamp is lit",
      // An empty hand and then the knife are refused at the door, while the
      // lit lamp is presented as new (its icon then shows again).
      "Touch Controller -> No Targer. CheckCollisions wrong",
      "Items demo: the new item has been presented",
      "Touch Controller -> No Targer. CheckCollisions wrong",
      // The knife has two partners; the rope is one.
      "Try Compare: Rope, Knife ",
      "COMPARE!!! ",
      "AddItem >: ShortRope added!",
      "Items demo: a short rope is cut",
      "Items demo: the lamp lights the way",
      "Items demo: the item pop-up is open",
      "Items demo: the rope goes down the well",
      "items script ends",
  });
  EXPECT_EQ(out.find("the lamp lights the way"), out.rfind("the lamp lights the way")) << "used once";
  RunResult dump = run_lantern("save dump " + (tmp.path() / "data" / "AutoSave.save").string());
  ASSERT_EQ(dump.code, 0) << dump.out;
  EXPECT_NE(dump.out.find(R"("Inventory":[])"), std::string::npos) << "everything was used up\n" << dump.out;
}

TEST(ItemsLevel, ACombinedItemIsWhatTheSaveFileKeeps) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "data");
  const auto script = tmp.path() / "combine.script";
  std::ofstream(script) << "frames 3\ntap Shelf\nframes 2\ntap Crate\nframes 2\n"
                           "drag 60 670 170 670 0.2\nframes 2\n";
  play(tmp, script.string());
  RunResult dump = run_lantern("save dump " + (tmp.path() / "data" / "AutoSave.save").string());
  ASSERT_EQ(dump.code, 0) << dump.out;
  EXPECT_NE(dump.out.find(R"("Inventory":["Knife","Rope","LitLamp"])"), std::string::npos) << dump.out;
}

TEST(ItemsLevel, PlayNamesAnUnknownStartScene) {
  RunResult r = run_lantern("play --headless --frames 1 --scene Nowhere");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("no scene 'Nowhere'"), std::string::npos) << r.out;
}
