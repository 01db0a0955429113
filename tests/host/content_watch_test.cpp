// Live reload: files of the content tree edited under a running headless
// game, which reloads its scene from them and goes on from its progress
// record, or refuses a file that no longer loads and keeps the old scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "../content/content_fixture.h"
#include "../support/log_capture.h"
#include "host/content_watch.h"
#include "host/game_host.h"
#include "platform/engine/asset.h"
#include "platform/engine/game_object.h"
#include "platform/render/dev_overlay.h"
#include "platform/render/draw_list.h"
#include "progress/object_progress.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

// Together with BadgeHolder this gives the scene something visible to lose or gain when a file
// changes: the text comes from an asset file and the spark from a template file. Tests edit one of
// the files, run two frames, and then look up the holder again to see which version it carries.
// The reload and refusal counters tell whether the edit was taken or turned down.
class Badge : public Asset {
  LANTERN_TYPE(Badge, Asset)

 public:
  std::string text;
};

class BadgeHolder : public Component {
  LANTERN_TYPE(BadgeHolder, Component)

 public:
  std::shared_ptr<Badge> badge;
  Handle<GameObject> spark;
};

}  // namespace

// The registered name is what the JSON "type" has to say; it differs from the class name.
LANTERN_REGISTER_AS(Badge, "WatchTestBadge") { LANTERN_FIELD(text); }
LANTERN_REGISTER_AS(BadgeHolder, "WatchTestBadgeHolder") {
  LANTERN_FIELD(badge);
  LANTERN_FIELD(spark);
}

namespace {

// A remembered chest whose "Open" state hides its lid, and a badge from an asset.
std::string scene(const std::string& extra_object) {
  // extra_object is pasted straight after the last object, so it must be empty or begin with a
  // comma. The entries of _Events pair with those of _States, here one list of calls for "Open".
  return R"({"name": "Main", "index": 1, "objects": [
    {"id": "core", "name": "Core", "components": [{"type": "GameProgressManager"}]},
    {"id": "progress", "name": "Progress", "components": [{"type": "SceneProgressManager", "_Scene": 1}]},
    {"id": "chest", "name": "Chest", "components": [{"type": "ObjectProgressManager",
      "SceneProgressManager": {"ref": "progress"}, "_ObjectName": "Chest", "_States": ["Open"],
      "_Events": [[{"target": "lid", "call": "SetActive", "arg": false}]]}],
      "children": [{"id": "lid", "name": "Lid"}]},
    {"id": "holder", "name": "Holder", "components": [{"type": "WatchTestBadgeHolder",
      "badge": {"asset": "Badges/Gold"}, "spark": {"template": "templates/Spark.json"}}]})" +
         extra_object + "]}";
}

class Watch : public ::testing::Test {
 protected:
  void SetUp() override {
    content.write("scenes/Main.json", scene(""));
    content.write("Resources/Badges/Gold.json", R"({"type": "WatchTestBadge", "text": "gold"})");
    content.write("templates/Spark.json", R"({"object": {"name": "Spark"}})");
    // The data folder lies inside the content folder, so what the game saves there must not count
    // as an edit, or the exact reload counts below would be off.
    fs::create_directories(content.path() / "data");
    GameConfig config;
    config.content = content.path();
    config.data_folder = content.path() / "data";
    config.watch = true;
    host = std::make_unique<GameHost>(std::move(config));
    std::string why;
    ASSERT_TRUE(host->start(&why)) << why;
    ASSERT_NE(host->watch(), nullptr);
    // Two frames are also what each test allows for an edit to be noticed and handled.
    host->run({.seconds = {}, .frames = 2});
  }

  // Looks the object up anew on each call, because a reload destroys the old ones and a kept
  // pointer would dangle. Gives null when there is no such object.
  GameObject* find(const char* name) { return host->world().find(name); }
  bool lid_shown() { return find("Chest")->find_child("Lid")->active_self(); }
  std::string badge() { return find("Holder")->get_component<BadgeHolder>()->badge->text; }
  std::string spark() { return find("Holder")->get_component<BadgeHolder>()->spark->name(); }
  // An edit as editors make it: a new file renamed over the old one.
  void edit(const std::string& rel, const std::string& text) {
    content.write(rel + ".part", text);
    // The rename puts the finished text in place of the old file, so the game does not read a
    // half-written one under the real name.
    fs::rename(content.path() / (rel + ".part"), content.path() / rel);
  }
  bool logged(LogType type, const std::string& part) {
    const auto lines = log.lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const auto& l) { return l.type == type && l.text.find(part) != std::string::npos; });
  }

  // Members are destroyed in reverse order: the host goes first, while its content folder and the
  // log capture still exist.
  lantern::testing::LogCapture log;
  ContentDir content;
  std::unique_ptr<GameHost> host;
};

TEST_F(Watch, AnEditedSceneReloadsAndGoesOnFromTheProgressRecord) {
  // The scene file has the lid showing, so a hidden lid after the reload can come only from the
  // replayed state.
  find("Chest")->get_component<ObjectProgressManager>()->SetStateAndRun("Open");
  ASSERT_FALSE(lid_shown());
  // A handle, since it turns null when its object is destroyed; a plain pointer could not be
  // tested after the reload.
  Handle<GameObject> old_chest(find("Chest"));

  edit("scenes/Main.json", scene(R"(, {"id": "lamp", "name": "Lamp"})"));
  host->run({.seconds = {}, .frames = 2});
  EXPECT_EQ(host->watch()->reloads(), 1);
  EXPECT_NE(find("Lamp"), nullptr);
  EXPECT_EQ(old_chest.get(), nullptr) << "the old scene is gone";
  EXPECT_FALSE(lid_shown()) << "the remembered chest replays its state";

  // An asset the scene names is read again.
  edit("Resources/Badges/Gold.json", R"({"type": "WatchTestBadge", "text": "gilded"})");
  // The scene file is unchanged this time; the edit of an asset it names is enough to reload it.
  host->run({.seconds = {}, .frames = 2});
  EXPECT_EQ(host->watch()->reloads(), 2);
  EXPECT_EQ(badge(), "gilded");

  // And so is a template.
  edit("templates/Spark.json", R"({"object": {"name": "BigSpark"}})");
  host->run({.seconds = {}, .frames = 2});
  EXPECT_EQ(host->watch()->reloads(), 3);
  EXPECT_EQ(spark(), "BigSpark");
}

TEST_F(Watch, AFileThatNoLongerLoadsKeepsTheOldSceneAndSaysWhyOnScreen) {
  struct Case {
    const char* file;
    const char* text;
    const char* why;
  };
  const Case cases[] = {
      {"scenes/Main.json", R"({"name": "Main", "objects": [)", "scenes/Main.json:: malformed JSON"},
      {"Resources/Badges/Gold.json", R"({"text": "no type"})", "Resources/Badges/Gold.json: a data asset needs \"type\""},
      {"Resources/Badges/Gold.json", R"({"type": "WatchTestBadgeX"})", "unknown data asset type 'WatchTestBadgeX'"},
      {"templates/Spark.json", R"({"obj": {"name": "Spark"}})", "templates/Spark.json: a template needs \"object\""},
      {"scenes/Main.json", R"({"name": "Main", "objects": {}})", "scenes/Main.json: \"objects\" must be a list"},
  };
  int refusals = 0;
  for (const Case& c : cases) {
    // Taken before the edit, to prove below that the very same object lives on, not an equal one
    // from a fresh load.
    Handle<GameObject> holder(find("Holder"));
    // Broken files stay broken from case to case. In the second case Main.json is still malformed,
    // yet the error has to name Gold.json, the file just edited.
    edit(c.file, c.text);
    host->run({.seconds = {}, .frames = 2});
    // One refusal per edit: trying the same broken file again in the second frame would push the
    // count too high.
    EXPECT_EQ(host->watch()->refusals(), ++refusals) << c.file;
    EXPECT_EQ(host->watch()->reloads(), 0) << c.file;
    EXPECT_EQ(holder.get(), find("Holder")) << c.file << ": the old scene goes on";
    EXPECT_TRUE(logged(LogType::Error, c.why)) << c.why;

    const auto lines = DevOverlay::of(host->world()).lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const DevOverlay::Line& l) {
      return l.type == LogType::Error && l.text.find(c.why) != std::string::npos;
    })) << "on the overlay: " << c.why;
    // Collects the draw list without a window. The callback answers a zero Vec2 for any string,
    // which is enough because the check looks at the label's text and not its place.
    const FrameDraw frame = collect_frame(host->world(), 640, 360, [](const std::string&) { return Vec2{}; });
    EXPECT_TRUE(std::any_of(frame.ui.begin(), frame.ui.end(), [&](const UiDraw& d) {
      return d.kind == UiDraw::Label && d.text.find(c.why) != std::string::npos;
    })) << "drawn on screen";
  }

  // Mended, the file loads again.
  edit("scenes/Main.json", scene(""));
  edit("Resources/Badges/Gold.json", R"({"type": "WatchTestBadge", "text": "mended"})");
  edit("templates/Spark.json", R"({"object": {"name": "Spark"}})");
  // All three files are mended before the game runs again, so they count as one reload, and the
  // first, since the earlier edits were all refused.
  host->run({.seconds = {}, .frames = 2});
  EXPECT_EQ(host->watch()->reloads(), 1);
  EXPECT_EQ(badge(), "mended");
}

}  // namespace
}  // namespace lantern
