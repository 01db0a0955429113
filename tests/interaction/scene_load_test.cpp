// The hint button and the tap-area enlargement hear scene loads and unloads
// from the content loader itself, living on across levels as the game's own
// objects do.
#include <gtest/gtest.h>

#include "../support/content_scene.h"
#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "interaction/hotspot_hints.h"
#include "interaction/interactable_object.h"
#include "platform/physics/collider2d.h"

using namespace lantern;

namespace {

// Writes one level object as JSON, to be joined into an "objects" array by the caller. The
// collider is 1 by 1, the size that the enlarged tap area is later measured against.
// std::to_string prints x in fixed form, so -2 becomes -2.000000, still a valid JSON number.
std::string usable(const char* name, float x) {
  return std::string(R"({"name": ")") + name + R"(", "transform": {"position": [)" + std::to_string(x) +
         R"(, 0]}, "components": [{"type": "BoxCollider2D", "size": [1, 1]}, {"type": "InteractableObject"}]})";
}

TEST(SceneLoads, HintListAndTapAreasFollowLoadsAndUnloads) {
  lantern::testing::TempDir tmp;
  lantern::testing::LogCapture quiet;
  tmp.write("catalog.json", R"({"name": "t", "version": 1, "firstScene": "Level",
                               "entries": {"Level": "scenes/Level.json", "Other": "scenes/Other.json"}})");
  tmp.write("scenes/Level.json", R"({"name": "Level", "index": 3, "objects": [)" + usable("A", -2) + ", " +
                                     usable("B", 2) + "]}");
  tmp.write("scenes/Other.json", R"({"name": "Other", "index": 4, "objects": [)" + usable("C", 0) + "]}");
  World w;
  auto content = lantern::testing::open_content(tmp.path(), w);
  ASSERT_TRUE(content);
  GameObject* keeper = w.create_object("Hints");
  // The test goes on using star after the level is unloaded, so its object has to outlive every
  // scene loaded here.
  w.dont_destroy_on_load(keeper);
  GameObject* glow = w.create_object("Glow", keeper);
  glow->set_active(false);
  auto* star = keeper->add_component<StarInteractiveV2>();
  star->highlightTemplate.reset(glow);
  keeper->add_component<BoxColliderResizer>();
  // The hint and resizer components get a frame to themselves before the first level loads, so
  // what follows is their answer to the load and not to their own creation.
  w.step();

  Scene* level = content->load_scene("Level");
  ASSERT_NE(level, nullptr);
  GameObject* a = w.find("A");
  ASSERT_NE(a, nullptr);
  EXPECT_FLOAT_EQ(a->get_component<BoxCollider2D>()->size().x, 2) << "a level's tap areas grow as it loads";
  star->ClickOnStart();
  ASSERT_NE(star->Glue(), nullptr);
  EXPECT_EQ(star->Glue()->parent(), a);
  star->ClickOnStart();
  EXPECT_EQ(star->CurrentIndex(), 0) << "both objects were candidates";

  // The unloaded level's objects and its highlight are forgotten at once.
  w.unload_scene(*level);
  // Read before the next step on purpose: the clearing has to happen inside unload_scene itself,
  // not on some later frame.
  EXPECT_EQ(star->Glue(), nullptr);
  EXPECT_TRUE(star->interactiveObjectDataList.empty());
  w.step();

  ASSERT_NE(content->load_scene("Other"), nullptr);
  star->ClickOnStart();
  ASSERT_NE(star->Glue(), nullptr);
  EXPECT_EQ(star->Glue()->parent()->name(), "C");
  // A size of one shows that C is listed and that neither A nor B came back with the new level.
  EXPECT_EQ(star->interactiveObjectDataList.size(), 1u);
}

}  // namespace
