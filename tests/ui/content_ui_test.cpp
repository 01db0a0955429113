// UI, camera and physics declared in a scene file, the way designers write them.
#include <gtest/gtest.h>

#include "../content/content_fixture.h"
#include "../support/content_scene.h"
#include "../support/log_capture.h"
#include "platform/content/content.h"
#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/physics/distance_joint2d.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody2d.h"
#include "platform/store/log.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/selectable.h"

using namespace lantern;

namespace {

// References name objects by "id", while the test's lookups go by "name" and path. Three links
// cross the tree: Bob's joint to the hero's body, the menu button to the door, and the dropdown's
// caption to the menu's label.
const char* kScene = R"({
  "objects": [
    {"id": "cam", "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
     "components": [{"type": "Camera", "orthographicSize": 5}]},
    {"id": "door", "name": "Door", "tag": "Interactable", "transform": {"position": [3, 0]},
     "components": [{"type": "BoxCollider2D", "size": [2, 4], "offset": [0, 1], "isTrigger": true}]},
    {"id": "hero", "name": "Hero", "tag": "Player", "transform": {"position": [-3, 0]},
     "components": [{"type": "BoxCollider2D"}, {"type": "Rigidbody2D", "bodyType": "Kinematic", "gravityScale": 0}]},
    {"id": "bob", "name": "Bob", "transform": {"position": [0, 3]},
     "components": [{"type": "Rigidbody2D", "mass": 2},
                    {"type": "DistanceJoint2D", "connectedBody": {"ref": "hero", "component": "Rigidbody2D"},
                     "distance": 2.5, "maxDistanceOnly": true}]},
    {"id": "ui", "name": "Canvas", "components": [{"type": "Canvas", "sortingOrder": 2}],
     "children": [
       {"id": "menu", "name": "Menu",
        "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
                        "anchoredPosition": [-10, -10], "sizeDelta": [200, 80]},
                       {"type": "Image", "color": "#FFFFFF80"},
                       {"type": "Button", "onClick": [{"target": "door", "call": "SetActive", "arg": false}]}],
        "children": [
          {"id": "label", "name": "Label",
           "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
                          {"type": "Text", "text": "Menu", "raycastTarget": false}]}]},
       {"id": "levels", "name": "Levels",
        "components": [{"type": "RectTransform"}, {"type": "Image"},
                       {"type": "Dropdown", "options": [{"text": "One"}, {"text": "Two"}], "value": 1,
                        "captionText": {"ref": "label", "component": "Text"}}]}]}
  ]
})";

// Loads the scene once, then checks camera, physics and UI on the same world. The steps build on
// each other: the simulated second also lets the dropdown write its caption, and the click comes
// last because it switches the door off.
TEST(ContentUi, ScenesDeclareCamerasCollidersBodiesAndUi) {
  ContentDir dir;
  dir.write("scenes/Main.json", kScene);
  World w;
  // Declared outside the block so the content outlives the log capture, which is only there to
  // keep loading off the console.
  std::unique_ptr<Content> content;
  {
    const lantern::testing::LogCapture quiet;
    content = lantern::testing::open_scene(dir.path(), w, "Main");
  }
  // On null, open_scene has already recorded the reason; this stops the test before the lookups
  // below dereference missing objects.
  ASSERT_TRUE(content);

  Camera* cam = Camera::main(w);
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->game_object()->name(), "Main Camera");

  auto* box = w.find("Door")->get_component<BoxCollider2D>();
  EXPECT_EQ(box->size(), (Vec2{2, 4}));
  EXPECT_TRUE(box->is_trigger());
  // The door is at (3, 0) and its box is 4 high, shifted up by 1, so it spans y -1 to 3. A point
  // at 2.9 would miss if the offset were ignored, as the top would then be at 2.
  EXPECT_EQ(PhysicsWorld::of(w).overlap_point({3, 2.9f}), box);
  auto* hero = w.find("Hero")->get_component<Rigidbody2D>();
  EXPECT_EQ(hero->body_type(), BodyType2D::Kinematic);
  auto* joint = w.find("Bob")->get_component<DistanceJoint2D>();
  EXPECT_EQ(joint->connected_body(), hero);
  EXPECT_TRUE(joint->max_distance_only());
  w.run_seconds(1);
  // Bob starts about 4.24 from the hero, beyond the 2.5 limit, so the joint must also draw him in.
  // The hero is kinematic without gravity and stays at (-3, 0); 0.05 is slack for the solver.
  EXPECT_LE(distance(w.find("Bob")->position().xy(), Vec2{-3, 0}), 2.55f);  // fell to the end of its rope

  // The menu button sits in the top-right corner; its label lets the pointer through.
  auto* menu = w.find("Canvas/Menu")->get_component<RectTransform>();
  // Anchor and pivot are both the top-right corner: 1280 - 10 - 200 = 1070 and 720 - 10 - 80 =
  // 630. The test sets no resolution, so these figures rest on a default of 1280 by 720.
  EXPECT_EQ(menu->screen_rect().min, (Vec2{1070, 630}));
  auto hits = EventSystem::of(w).raycast_ui({1100, 650});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].object->name(), "Menu");
  // The last two hex digits of the colour are alpha: 80 is 128 of 255.
  EXPECT_NEAR(hits[0].graphic->alpha(), 128.0f / 255.0f, 1e-6f);
  auto* dropdown = w.find("Canvas/Levels")->get_component<Dropdown>();
  // Option values count from 0, so 1 is "Two".
  EXPECT_EQ(dropdown->value(), 1);
  EXPECT_EQ(w.find("Canvas/Menu/Label")->get_component<Text>()->text(), "Two");  // its caption after start

  Input& in = Input::of(w);
  // Press and release at one point before a single step make a whole click within one frame.
  in.pointer_button(0, true, {1100, 650});
  in.pointer_button(0, false, {1100, 650});
  w.step();
  EXPECT_FALSE(w.find("Door"));  // the button's designer call switched it off
}

}  // namespace
