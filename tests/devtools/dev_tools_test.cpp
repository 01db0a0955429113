// The body-part checker, the on-screen log and the two log helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "core/main_game_controller.h"
#include "devtools/dev_tools.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/physics/physics_world.h"
#include "platform/render/dev_overlay.h"

using namespace lantern;
using lantern::testing::LogCapture;

namespace {

// The folder and the log capture are declared before the world and so destroyed after it: whatever
// the world still writes or logs while closing down has somewhere to go.
class DevTools : public ::testing::Test {
 protected:
  DevTools() : w(std::make_unique<SimulatedClock>(0.02)) { w.set_data_folder(dir.path()); }
  lantern::testing::TempDir dir{"lantern-devtools"};
  LogCapture logs;
  World w;
};

}  // namespace

TEST_F(DevTools, DisplacedBodyPartsAreWarnedWithParentAndLastCutScene) {
  auto* furnace = w.create_object("Furnace");
  auto* body = w.create_object("Telo", furnace);
  auto* arm = w.create_object("telo", w.create_object("Arm", furnace));
  auto* root = w.create_object("Telo");
  auto* hidden = w.create_object("Telo", w.create_object("Bag"));
  hidden->parent()->set_active(false);
  // Only "Telo" and "telo" count as names. The five recorded parts are those of the furnace, the
  // arm, the root, the bag and the crate; being inactive does not leave a part out.
  w.create_object("TELO");  // not the name
  Scene& level = w.create_scene("Level", 5);
  auto* gone = w.create_object("Telo", w.create_object("Crate", &level));
  auto* tester = w.create_object("Tester")->add_component<LevelTesterTelo>();

  // Starting transforms are recorded at this report, so the objects must exist before it and be
  // moved only after it.
  w.report_scene_loaded(level);
  EXPECT_TRUE(logs.contains("LevelTester -> Recorded 5 starting transforms."));

  // Position, scale and rotation are each changed on a different part, so each kind of difference
  // has to give its own warning. The arm's 0.01 degrees must not.
  body->set_local_position({0.5f, 0, 0});
  arm->set_local_euler({0, 0, 0.01f});  // within the tolerance
  root->set_local_scale({1, 2, 1});
  hidden->set_local_euler({0, 0, 5});
  // A recorded part may be gone by the time of the check; it is passed over without a line.
  w.destroy(gone->parent());
  w.step();
  logs.clear();
  tester->CheckTransforms();
  EXPECT_EQ(logs.typed(), (std::vector<std::string>{
                              "Warning: LevelTester -> Name: Furnace, TimeLine: none ",
                              "Warning: LevelTester -> Name: none, TimeLine: none ",
                              "Warning: LevelTester -> Name: Bag, TimeLine: none ",
                              "Log: LevelTester -> CheckTransforms completed",
                          }));

  // Until a main controller exists, the cut-scene is reported as "none". The check restores
  // nothing, so the same parts are still displaced and the first line differs only in that name.
  auto* main = w.create_object("Main")->add_component<MainGameController>();
  main->LastTimeLine = std::make_shared<Asset>();
  main->LastTimeLine->set_name("FurnaceIntro");
  logs.clear();
  tester->CheckTransforms();
  EXPECT_EQ(logs.texts().front(), "LevelTester -> Name: Furnace, TimeLine: FurnaceIntro ");
}

TEST_F(DevTools, NoBodyPartsRecordsNothingAndOnlyCompletes) {
  auto* tester = w.create_object("Tester")->add_component<LevelTesterTelo>();
  Scene& level = w.create_scene("Level", 2);
  w.create_object("Door", &level);
  w.report_scene_loaded(level);
  tester->CheckTransforms();
  EXPECT_EQ(logs.texts(), (std::vector<std::string>{"LevelTester -> Recorded 0 starting transforms.",
                                                    "LevelTester -> CheckTransforms completed"}));
  tester->set_enabled(false);
  logs.clear();
  w.report_scene_loaded(level);
  EXPECT_TRUE(logs.texts().empty()) << "a disabled tester does not listen";
}

TEST_F(DevTools, RotationsCompareAsQuaternions) {
  struct Case {
    Vec3 a, b;
    bool same;
  };
  // Equal rotations can have different angles: 90 and -270 degrees are the same turn. From 0 to
  // 360 degrees the quaternion changes sign, so the comparison must take q and -q as equal.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 0.01f}, true},   {{0, 0, 0}, {0, 0, 1}, false},
      {{0, 0, 0}, {0, 0, 360}, true},     {{10, 20, 30}, {10, 20, 30.5f}, false},
      {{0, 0, 90}, {0, 0, -270}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Quaternion::from_euler(c.a).same_rotation(Quaternion::from_euler(c.b)), c.same)
        << c.a.z << " vs " << c.b.z;
  // A quaternion holds the half angle: for 90 degrees about z, both z and w are the sine and
  // cosine of 45 degrees, about 0.7071.
  const Quaternion q = Quaternion::from_euler({0, 0, 90});
  EXPECT_NEAR(q.z, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(q.w, std::sqrt(0.5f), 1e-6f);
}

TEST_F(DevTools, OnScreenLogPutsTheNewestOnTopAndAnErrorClearsIt) {
  auto* label = w.create_object("Log")->add_component<Text>();
  w.begin_construction();
  auto* gui = label->game_object()->add_component<DebugLogGUI>();
  gui->logText.reset(label);
  w.end_construction();
  log::info("first");
  log::warning("second {0}", 2);
  w.step();
  EXPECT_EQ(label->text(), "second 2\nfirst\n");
  // Written without arguments, the text keeps its braces, whereas the warning above had {0} filled
  // in. The error drops the earlier lines and then stands first itself.
  log::write(LogType::Error, "broken {0} {x}");
  w.step();
  EXPECT_EQ(label->text(), "<color=red>broken {0} {x}</color>\n");
  // The worker is joined before the step, so its message is already waiting when the world's own
  // thread next updates the label.
  std::thread([] { log::info("from a worker"); }).join();
  w.step();
  EXPECT_EQ(label->text(), "from a worker\n<color=red>broken {0} {x}</color>\n");

  for (int i = 0; i < 300; ++i) log::info("line {0}", i);
  w.step();
  const std::string& t = label->text();
  EXPECT_EQ(std::count(t.begin(), t.end(), '\n'), static_cast<long>(DebugLogGUI::MaxLines));
  EXPECT_EQ(t.rfind("line 299\n", 0), 0u);

  EXPECT_EQ(DevOverlay::of(w).panel(), t) << "the developer overlay draws the same text";

  // Once disabled, the component stops listening and takes its text off the overlay.
  gui->set_enabled(false);
  log::info("unheard");
  w.step();
  EXPECT_EQ(label->text().find("unheard"), std::string::npos);
  EXPECT_EQ(DevOverlay::of(w).panel(), "") << "the overlay's panel goes with it";
}

TEST_F(DevTools, GravityAndTesterLines) {
  // Gravity has two components here, but the logged line has three, with z given as 0.
  PhysicsWorld::of(w).set_gravity({0, -9.81f});
  w.create_object("Gravity")->add_component<GravityLogger>();
  auto* tester = w.create_object("PlayButton")->add_component<TesterDebug>();
  w.step();
  // The text is logged as it stands, with {0} left in, after the name of the object.
  tester->StringDebug("pressed {0}");
  EXPECT_EQ(logs.texts(), (std::vector<std::string>{"Гравитация: x = 0, y = -9.81, z = 0", "PlayButton -> pressed {0}"}));
}
