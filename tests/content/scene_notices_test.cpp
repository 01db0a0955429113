// World notifications of scene loads, unloads and the application quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/content_scene.h"
#include "content_fixture.h"
#include "platform/content/content.h"
#include "platform/engine/world.h"

using namespace lantern;

TEST(SceneNotices, AnAsyncSwitchReportsTheOldSceneGoneBeforeTheNewOneLoaded) {
  ContentDir dir;
  dir.write("scenes/Main.json", R"({"name": "Main", "objects": [{"name": "One"}]})");
  dir.write("scenes/Other.json", R"({"name": "Other", "objects": [{"name": "Two"}]})");
  // Declared outside the block so that it outlives the world and can still be read after the
  // teardown.
  std::vector<std::string> heard;
  {
    World w;
    auto content = lantern::testing::open_content(dir.path(), w);
    ASSERT_TRUE(content);
    w.add_scene_loaded_listener([&](Scene& s) {
      // Loaded means awake and findable.
      heard.push_back("loaded " + s.name() + (w.find(s.name() == "Main" ? "One" : "Two") ? " found" : ""));
    });
    // Had the scene still been listed at this moment, the text would end in " still listed"; the
    // expected plain "unloaded Main" rules that out.
    w.add_scene_unloaded_listener([&](Scene& s) {
      heard.push_back("unloaded " + s.name() + (w.find_scene(s.name()) ? " still listed" : ""));
    });
    int quits = 0;
    const int quit_id = w.add_quit_listener([&] { ++quits; });
    content->load_scene("Main");
    content->load_scene_async("scenes/Other.json");  // completes inside a frame
    w.run_frames(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"loaded Main found", "unloaded Main", "loaded Other found"}));
    // The first report is counted. The second comes after the listener was removed by its id, so
    // the count stays at 1.
    w.report_application_quit();
    w.remove_listener(quit_id);
    w.report_application_quit();
    EXPECT_EQ(quits, 1);
    heard.clear();
  }
  // Tearing the world down unloads its scenes without telling anyone.
  EXPECT_TRUE(heard.empty());
}

TEST(SceneNotices, AListenerMayRemoveItselfAndOthersWhileRaised) {
  World w;
  std::vector<int> calls;
  int second = 0;
  int first = 0;
  // The ids exist only once add_quit_listener has returned, so the callback captures them by
  // reference and reads them when it runs.
  first = w.add_quit_listener([&] {
    calls.push_back(1);
    w.remove_listener(first);
    w.remove_listener(second);
  });
  second = w.add_quit_listener([&] { calls.push_back(2); });
  w.add_quit_listener([&] { calls.push_back(3); });
  w.report_application_quit();
  w.report_application_quit();
  // In the first raise, 1 removes itself and 2, yet the walk still reaches 3. In the second raise
  // 3 is alone, which gives 1, 3, 3.
  EXPECT_EQ(calls, (std::vector<int>{1, 3, 3}));
}
