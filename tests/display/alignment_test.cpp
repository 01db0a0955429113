// Which levels allow the zoom, the plain follow inside its box, and the
// small components that line objects and interface up with the camera.
#include <gtest/gtest.h>

#include <memory>

#include "../support/log_capture.h"
#include "display/camera_fitting.h"
#include "display/camera_zoom.h"
#include "navigation/character_movement.h"
#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "scenes/scene_list.h"
#include "scenes/scene_manipulator.h"

namespace lantern {
namespace {

using lantern::testing::LogCapture;

// A world with one tagged main camera at z -10 whose half-height is 5 and whose aspect is fixed at
// 16:9, so the view is 10 high and about 17.78 wide. The positions expected in the tests are
// worked out from these numbers. The world owns the camera, so `cam` is valid only as long as the
// world is.
struct CameraWorld {
  CameraWorld() {
    GameObject* c = world.create_object("Main Camera");
    c->set_tag("MainCamera");
    c->set_position({0, 0, -10});
    cam = c->add_component<Camera>();
    cam->set_orthographic_size(5);
    cam->set_aspect(16.0f / 9.0f);
  }
  World world;
  Camera* cam = nullptr;
};

// The first row is the one that passes. The others each break one condition: scene 0, scene -1, a
// level controlled from its scene, a hidden zoom, and no entry at all.
TEST(ZoomInit, OnlyPlayableLevelsWhoseEntryShowsTheZoom) {
  struct Case {
    int scene;
    bool has_entry, control_from_scene, show_zoom, allowed;
  } cases[] = {
      {3, true, false, true, true},   {0, true, false, true, false}, {-1, true, false, true, false},
      {3, true, true, true, false},   {3, true, false, false, false}, {3, false, false, true, false},
  };
  for (const Case& c : cases) {
    CameraWorld w;
    auto* scenes = w.world.create_object("Game")->add_component<SceneManipulator>();
    scenes->_CurrentScene = c.scene;
    if (c.has_entry) {
      // Without an entry the shared pointer stays null, so the last row also checks that Init
      // copes with a missing reference.
      scenes->_currentSceneReference = std::make_shared<scenes::SceneReference>();
      scenes->_currentSceneReference->isControlFromScene = c.control_from_scene;
      scenes->_currentSceneReference->isShowZoom = c.show_zoom;
      scenes->_currentSceneReference->targetZoomSize = 7;
    }
    auto* zoom = w.world.create_object("Zoom")->add_component<OnCameraZoom>();
    int shown = 0;
    zoom->showZoom.add_listener([&] { ++shown; });
    zoom->Init();
    zoom->Init();  // once per level
    EXPECT_EQ(zoom->isInitialized, c.allowed) << c.scene << c.has_entry << c.control_from_scene << c.show_zoom;
    // Init ran twice, so a count of 1 shows that the second call did not raise showZoom again.
    EXPECT_EQ(shown, c.allowed ? 1 : 0);
    // 7 is the size given by the entry. 12 is what the component holds when Init refuses, so a
    // refused level must not take over the entry's size.
    EXPECT_EQ(zoom->targetZoomSize, c.allowed ? 7 : 12);
  }
}

TEST(CameraFollow, JumpsAtStartThenEasesTowardsTheClampedTarget) {
  CameraWorld w;
  GameObject* box = w.world.create_object("Bounds");
  auto* bounds = box->add_component<BoxCollider2D>();
  bounds->set_size({40, 10});
  // This component marks the box as the camera's bounds. The second half of the test relies on it,
  // when the follow has to find the bounds without a reference.
  box->add_component<CameraCollider>();
  GameObject* hero = w.world.create_object("Hero");
  // The hero stands at x 30, beyond the box's right edge at 20, so the clamp has to act on the
  // first step.
  hero->set_position({30, 3, 0});
  hero->add_component<CharacterMovement>();
  auto* follow = w.cam->game_object()->add_component<CameraFollow>();
  follow->target.reset(hero);
  follow->cameraCollider.reset(bounds);
  w.world.step();
  // x at most 20 - 8.89; y pinned to 0 by a box as high as the view.
  EXPECT_NEAR(w.cam->game_object()->position().x, 20 - 5 * 16.0f / 9.0f, 1e-3);
  EXPECT_NEAR(w.cam->game_object()->position().y, 0, 1e-4);
  EXPECT_EQ(w.cam->game_object()->position().z, -10);
  // With init, it finds the character and the bounds itself and eases there.
  follow->target.reset();
  follow->cameraCollider.reset();
  // Both references are cleared first, so whatever the follow uses from here on it must have
  // looked up itself.
  follow->init = true;
  hero->set_position({0, 0, 0});
  w.world.run_seconds(0.1);
  const float part = w.cam->game_object()->position().x;
  // The camera starts near 11.11 and aims at 0. After 0.1 s it must have left the start but not
  // arrived, which tells easing apart from a jump.
  EXPECT_GT(part, 0.5f);
  EXPECT_LT(part, 11);
  w.world.run_seconds(3);
  EXPECT_NEAR(w.cam->game_object()->position().x, 0, 0.01f);

  // The capture starts here so that the exact list below holds just the messages of the bare
  // component. The comparison covers their order too.
  LogCapture log;
  w.world.create_object("Bare")->add_component<CameraFollow>();
  w.world.step();
  EXPECT_EQ(log.of(LogType::Error),
            (std::vector<std::string>{"Camera collider reference is missing!", "Target reference is missing!"}));
}

TEST(Alignment, ObjectsAndInterfaceFollowTheCamera) {
  CameraWorld w;
  w.cam->game_object()->set_position({2, 1, -10});
  // Offset by where it stood at creation, keeping its own depth.
  GameObject* sign = w.world.create_object("Sign");
  // The object is inactive while it is placed and given its component, so the component starts up
  // at set_active(true) and reads the final position. The offset (1, -1) added to the camera's (2,
  // 1) gives (3, 0), and the depth stays 4.
  sign->set_active(false);
  sign->set_position({1, -1, 4});
  sign->add_component<OnCamCorrectPosition>();
  sign->set_active(true);
  EXPECT_EQ(sign->position(), Vec3(3, 0, 4));

  auto* set = w.world.create_object("Setter")->add_component<SetCameraPositionAndOrtho>();
  set->position = {5, 6, -10};
  set->Ortho = 3;
  int inits = 0;
  set->onInit.add_listener([&] { ++inits; });
  // Called directly with no world step after it, so position, size and event must all be done when
  // the call returns.
  set->InitCamera();
  EXPECT_EQ(w.cam->game_object()->position(), Vec3(5, 6, -10));
  EXPECT_EQ(w.cam->orthographic_size(), 3);
  EXPECT_EQ(inits, 1);

  // A UI element over a scene object: the object at the camera's centre is
  // the screen's centre.
  GameObject* canvas = w.world.create_object("Canvas");
  canvas->add_component<Canvas>();
  GameObject* tag = w.world.create_object("Tag", canvas);
  auto* rect = tag->add_component<RectTransform>();
  GameObject* marked = w.world.create_object("Marked");
  // This is the point InitCamera moved the camera to above, so the two blocks depend on each
  // other: another camera position there would move the expected screen point here. The centre
  // (640, 360) is that of a 1280x720 screen.
  marked->set_position({5, 6, 0});
  marked->add_component<CanvasObjectFollowSceneObject>()->uiElement.reset(rect);
  w.world.step();
  EXPECT_NEAR(tag->position().x, 640, 0.01f);
  EXPECT_NEAR(tag->position().y, 360, 0.01f);

  auto* layout = w.world.create_object("Layout")->add_component<CanvasRectTransformController>();
  layout->canvasRectTransform.reset(rect);
  // Anchors from (0, 0) to (1, 1) with no size delta stretch the element over its parent. The
  // scale is set from a two-part value, which leaves z at 0 here and after SetScale.
  layout->SetAll();
  EXPECT_EQ(rect->anchor_min(), Vec2(0, 0));
  EXPECT_EQ(rect->anchor_max(), Vec2(1, 1));
  EXPECT_EQ(rect->size_delta(), Vec2(0, 0));
  EXPECT_EQ(tag->local_scale(), Vec3(1, 1, 0));
  layout->SetScale({2, 3});
  EXPECT_EQ(tag->local_scale(), Vec3(2, 3, 0));
  EXPECT_EQ(layout->scale, Vec2(2, 3));
}

TEST(MonitorController, TrimsTheViewportToA1920WideView) {
  CameraWorld w;
  // Drops the aspect fixed by CameraWorld, so that the camera goes by the screen set on the next
  // line.
  w.cam->reset_aspect();
  Screen::of(w.world).set_resolution(2560, 1440, false);
  LogCapture log;
  w.world.create_object("Monitor")->add_component<MonitorController>();
  // The view is to be 1920 wide: 1920 / 1.7778 gives a height of 1080, and 1080 / 1440 is 0.75 of
  // the viewport. The width stays whole. No step is run, so the trim happens as the component is
  // added.
  EXPECT_NEAR(w.cam->viewport_size().y, 0.75f, 1e-5);
  EXPECT_EQ(w.cam->viewport_size().x, 1);
  EXPECT_TRUE(log.contains("currentAspectRatio: 1.7777778, 2560x1440"));
  EXPECT_TRUE(log.contains("targetHeight:1080"));
}

}  // namespace
}  // namespace lantern
