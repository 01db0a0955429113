// Fitting the camera to the screen, the zoom's presses, follow and bounds,
// the target hub, and the zoom option.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "core/game_progress_manager.h"
#include "display/camera_fitting.h"
#include "display/camera_zoom.h"
#include "navigation/character_movement.h"
#include "platform/engine/game_object.h"
#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/physics/collider2d.h"
#include "platform/store/settings.h"
#include "platform/ui/camera.h"

namespace lantern {
namespace {

using lantern::testing::LogCapture;

// The camera belongs to the level, while fitting, hub and zoom sit together on an object of the
// persistent scene. Unloading the level therefore destroys the camera but leaves the three
// components, and their leftover state is what several tests look at. After an unload, `level` and
// `cam` must be set anew before use. `data` is declared before `world`, so the folder outlives the
// world that uses it.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.set_data_folder(data.path());
    level = &world.create_scene("Level");
    world.set_active_scene(*level);
    GameObject* c = world.create_object("Main Camera", level);
    c->set_tag("MainCamera");
    cam = c->add_component<Camera>();
    cam->set_aspect(16.0f / 9.0f);
    GameObject* game = world.create_object("Game", &world.persistent_scene());
    fitting = game->add_component<CameraAutoSizeCorrection>();
    hub = game->add_component<CameraSingltonFollow>();
    zoom = game->add_component<OnCameraZoom>();
    // Lets the components start before a test touches them.
    world.step();
  }
  // A level with a character at `at`, zoom initialised at the camera's size.
  void zoom_level(Vec3 at) {
    GameObject* hero = world.create_object("Hero", level);
    hero->set_position(at);
    hero->add_component<CharacterMovement>();
    // There is no SceneManipulator in this world to allow the zoom, so it is started by hand. The
    // camera must already have the size the test wants, since that size is taken as the one to
    // zoom back out to.
    zoom->ManualInit();
    ASSERT_TRUE(zoom->isInitialized);
  }
  Vec2 cam_at() const { return cam->game_object()->position().xy(); }

  lantern::testing::TempDir data{"lantern-camera"};
  World world;
  Scene* level = nullptr;
  Camera* cam = nullptr;
  CameraAutoSizeCorrection* fitting = nullptr;
  CameraSingltonFollow* hub = nullptr;
  OnCameraZoom* zoom = nullptr;
};

// The width to keep is 2 * 5 * 16/9 = 17.78. At 4:3 that needs a half-height of 17.78 / (2 *
// 1.3333) = 6.6667, and at 21:9 it needs 3.8095.
TEST_F(CameraTest, KeepsTheHorizontalExtentOfA16by9Screen) {
  struct Case {
    float aspect, size;
  } cases[] = {{4.0f / 3.0f, 6.6667f}, {21.0f / 9.0f, 3.8095f}, {16.0f / 9.0f, 5.0f}};
  for (const Case& c : cases) {
    cam->set_aspect(c.aspect);
    // The base size is passed in afresh for every row, so a row does not build on the size fitted
    // by the one before.
    fitting->CorrectSize(5);
    EXPECT_NEAR(cam->orthographic_size(), c.size, 1e-3) << c.aspect;
    EXPECT_NEAR(2 * cam->orthographic_size() * c.aspect, 2 * 5 * 16.0f / 9.0f, 1e-3);
  }
  // A window resized while fitting is active refits in the next frame.
  int refits = 0;
  fitting->onChangeAspect.add_listener([&] { ++refits; });
  cam->set_aspect(2);
  world.step();
  // The refit starts from the base 5 and not from the size last fitted: 5 * 1.7778 / 2 = 4.444.
  EXPECT_NEAR(cam->orthographic_size(), 5 * (16.0f / 9.0f) / 2, 1e-4);
  EXPECT_EQ(refits, 1);
}

TEST_F(CameraTest, TakesTheBaseSizeAtTheFirstLoadAndAgainAfterAnUnload) {
  cam->set_aspect(4.0f / 3.0f);
  cam->set_orthographic_size(5);
  world.report_scene_loaded(*level);
  EXPECT_TRUE(fitting->isChangeAspect);
  EXPECT_NEAR(cam->orthographic_size(), 6.6667f, 1e-3);
  // A second load while active does not take the fitted size as a new base.
  world.report_scene_loaded(*level);
  // Had the fitted 6.6667 been taken as the base, the second load would have widened the view
  // again, to 8.889.
  EXPECT_NEAR(fitting->_startOrthoSize, 5, 1e-6);
  Scene& next = world.create_scene("Next");
  // The unload ends the active fitting, which is what lets the next load take a new base: 3 from
  // the second camera, fitted to 3 * 1.3333 = 4.
  world.unload_scene(*level);
  EXPECT_FALSE(fitting->isChangeAspect);
  GameObject* c = world.create_object("Camera 2", &next);
  c->set_tag("MainCamera");
  Camera* second = c->add_component<Camera>();
  second->set_aspect(4.0f / 3.0f);
  second->set_orthographic_size(3);
  world.report_scene_loaded(next);
  EXPECT_NEAR(fitting->_startOrthoSize, 3, 1e-6);
  EXPECT_NEAR(second->orthographic_size(), 4, 1e-4);
}

// Zero and NaN reach the aspect through the viewport's width, infinity through the override. A
// division by the first or a product with the others would give the camera a size it can't draw
// with.
TEST_F(CameraTest, AnUnfittableAspectOrNoCameraLeavesTheSizeAlone) {
  LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float override_aspect, viewport_width;
  } cases[] = {{0, 0}, {0, nan}, {std::numeric_limits<float>::infinity(), 1}};
  for (const Case& c : cases) {
    cam->reset_aspect();
    // A 0 in the table means no override, so the camera works its aspect out from the viewport set
    // next.
    if (c.override_aspect > 0) cam->set_aspect(c.override_aspect);
    cam->set_viewport({0, 0}, {c.viewport_width, 1});
    cam->set_orthographic_size(5);
    fitting->CorrectSize(7);
    EXPECT_EQ(cam->orthographic_size(), 5) << cam->aspect();
    EXPECT_FALSE(fitting->isChangeAspect);
  }
  world.destroy(cam->game_object());
  world.step();
  fitting->CorrectSize(7);
  // One warning for each of the three refused aspects and one for the missing camera.
  EXPECT_EQ(log.of(LogType::Warning).size(), 4u);
  EXPECT_TRUE(log.contains("no main camera", LogType::Warning));
}

TEST_F(CameraTest, AThrownAwayCopyOfTheFirstScenesObjectLeavesTheRegisteredOne) {
  // Instance() takes no world, so it is asked while this one is marked as running.
  World::RunningScope scope(world);
  ASSERT_EQ(CameraAutoSizeCorrection::Instance(), fitting);
  GameObject* copy = world.create_object("Game (again)");
  copy->add_component<CameraAutoSizeCorrection>();
  // The copy goes away while the first component is still registered, so its teardown must not
  // clear an entry that isn't its own.
  world.destroy(copy);
  world.step();
  EXPECT_EQ(CameraAutoSizeCorrection::Instance(), fitting);
}

TEST_F(CameraTest, DisplayModesAndResolutions) {
  LogCapture log;
  Screen& screen = Screen::of(world);
  screen.set_resolutions({{1280, 720, 60}, {3840, 2160, 60}});
  fitting->isFullscreen = false;
  // The key is not an index into the list set above: entry 1 there is 3840x2160, while key 1
  // selects 1024x768.
  fitting->SetResolution(1);
  EXPECT_EQ(screen.width(), 1024);
  EXPECT_EQ(screen.height(), 768);
  EXPECT_EQ(screen.mode(), FullScreenMode::Windowed);
  // An unknown key is reported and changes nothing, so the size set by key 1 stands.
  fitting->SetResolution(9);
  EXPECT_TRUE(log.contains("Недопустимый ключ разрешения: 9", LogType::Error));
  EXPECT_EQ(screen.width(), 1024);
  // The call is a toggle on isFullscreen, which is why the flag was set to false before. Each of
  // the two calls logs one warning.
  fitting->setFullscreen();
  EXPECT_TRUE(fitting->isFullscreen);
  EXPECT_EQ(screen.mode(), FullScreenMode::FullScreenWindow);
  EXPECT_EQ(screen.width(), 3840);  // the native (largest) size
  fitting->setFullscreen();
  EXPECT_FALSE(fitting->isFullscreen);
  EXPECT_EQ(screen.mode(), FullScreenMode::Windowed);
  EXPECT_EQ(log.of(LogType::Warning), (std::vector<std::string>{"Full screen mode", "Windowed screen mode"}));
}

// At 4:3 and size 6.6667 the bounds match the view, 17.78 by 13.33. Their centre is raised by
// 6.667 - 5 = 1.667, so the lower edge stays at -5, as on a 16:9 screen, and the extra height lies
// above, up to 8.33.
TEST_F(CameraTest, ViewBoundsOnANarrowScreenReachAboveTheCamera) {
  cam->set_aspect(4.0f / 3.0f);
  cam->set_orthographic_size(6.6667f);
  LogCapture log;
  zoom->ManualInit();
  BoxCollider2D* box = hub->CameraCollider();
  // An ASSERT, because the lines below dereference the box.
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->is_trigger());
  EXPECT_NE(box->game_object()->get_component<CameraCollider>(), nullptr);
  EXPECT_NEAR(box->size().x, 17.778f, 1e-2);
  EXPECT_NEAR(box->size().y, 13.333f, 1e-2);
  EXPECT_NEAR(box->bounds().center().y, 1.667f, 1e-2);
  EXPECT_EQ(box->game_object()->position().z, 100);
  EXPECT_TRUE(log.contains("sdvig:", LogType::Warning));
  EXPECT_FLOAT_EQ(zoom->orthographicSizeRepear, 6.6667f);
}

TEST_F(CameraTest, PressesAreHalfASecondApartAndWaitForInput) {
  zoom_level({0, 5, 0});
  int ins = 0, outs = 0;
  zoom->onZoomIn.add_listener([&] { ++ins; });
  zoom->onZoomOut.add_listener([&] { ++outs; });
  // Longer than the half second between presses, so the first press can't be taken as too early.
  world.run_seconds(0.6);
  zoom->ClickOnZoom();
  world.run_seconds(0.1);
  EXPECT_EQ(ins, 1);
  EXPECT_TRUE(zoom->isZoomed);
  zoom->zoomingNow = false;  // the transition's end does not matter here
  world.run_seconds(0.2);
  zoom->ClickOnZoom();  // 0.3 s after the first: dropped
  world.run_seconds(0.1);
  EXPECT_EQ(outs, 0);
  // A press that comes too early is used up, not kept for later. The flag must be clear, or it
  // would zoom out once the interval had passed.
  EXPECT_FALSE(zoom->clickOnZoom);

  // With input off a press is kept instead. The second of waiting before it rules out the press
  // interval as the reason nothing happens.
  GameProgressManager::Manager()->IsTouch = false;
  world.run_seconds(1);
  zoom->ClickOnZoom();
  world.run_seconds(0.5);
  EXPECT_TRUE(zoom->clickOnZoom);  // held while input is off
  EXPECT_EQ(outs, 0);
  GameProgressManager::Manager()->IsTouch = true;
  // The kept press is carried out as soon as input is back, without another click.
  world.run_seconds(0.05);
  EXPECT_EQ(outs, 1);
  EXPECT_FALSE(zoom->isZoomed);
}

TEST_F(CameraTest, FollowWaitsUntilTheTargetHasMovedMoreThanItsSettleDistance) {
  cam->set_orthographic_size(5);
  zoom_level({0, 0, 0});
  // Wide bounds so the clamp leaves the aim alone.
  zoom->cameraCollider->set_size({200, 200});
  // With no vertical shift the aim is the hero's own position. The line after it sets the point
  // from which the hero's movement is measured.
  zoom->deltaYposition = 0;
  zoom->lastTargetPositionCamera = {0, 0};
  GameObject* hero = zoom->characterMovement->game_object();
  hero->set_position({1.0f, 0, 0});
  // After a full second at a distance of 1.0 the camera hasn't moved at all, so the settle
  // distance is at least that and below the 1.3 tried next.
  world.run_seconds(1);
  EXPECT_EQ(cam_at(), Vec2(0, 0));
  hero->set_position({1.3f, 0, 0});
  world.run_seconds(3);
  EXPECT_NEAR(cam_at().x, 1.3f, 0.03f);
  // Once the follow starts, the new aim becomes the point from which the next movement is
  // measured.
  EXPECT_EQ(zoom->lastTargetPositionCamera, Vec2(1.3f, 0));
}

TEST_F(CameraTest, ClampKeepsTheViewInsideTheBoundsAndIsOriginWithout) {
  // Asked before initialisation, when there are no bounds to clamp to.
  EXPECT_EQ(zoom->Clamp({30, 30}), Vec2(0, 0));
  cam->set_orthographic_size(5);
  zoom_level({0, 0, 0});
  // Bounds 17.78 x 10 around the origin; a size-2.5 view can go 4.44 sideways.
  cam->set_orthographic_size(2.5f);
  const Vec2 c = zoom->Clamp({30, -30});
  // The right edge 8.889 less the half-width 4.444 gives 4.444. Downwards, -5 plus the half-height
  // 2.5 gives -2.5.
  EXPECT_NEAR(c.x, 8.889f - 2.5f * 16.0f / 9.0f, 1e-3);
  EXPECT_NEAR(c.y, -5 + 2.5f, 1e-3);
  // A view larger than the bounds: the pair is ordered, never inverted.
  cam->set_orthographic_size(20);
  // At size 20 the half-width is 35.56, so the limits for x come out as 26.67 on the left and
  // -26.67 on the right, the wrong way round. std::clamp is undefined for such a pair, so it has
  // to be ordered first.
  const Vec2 big = zoom->Clamp({30, 30});
  EXPECT_TRUE(std::isfinite(big.x) && std::isfinite(big.y));
  EXPECT_LE(std::fabs(big.x), 20 * 16.0f / 9.0f);
}

TEST_F(CameraTest, ZoomTransitionReachesItsSizeAndEnds) {
  // Set before the zoom is initialised, so 10 is the size ZoomOut returns to below.
  cam->set_orthographic_size(10);
  zoom_level({0, 0, 0});
  zoom->targetZoomSize = 4;
  zoom->duration = 0.5f;
  zoom->ZoomIn();
  EXPECT_TRUE(zoom->zoomingNow);
  // Ten times the duration. An eased size only nears its target, so the transition ends within
  // SizeTolerance, and the check allows the same distance.
  world.run_seconds(5);
  EXPECT_FALSE(zoom->zoomingNow);
  EXPECT_NEAR(cam->orthographic_size(), 4, OnCameraZoom::SizeTolerance);
  // No smoothing time: the end value at once.
  zoom->duration = 0;
  zoom->ZoomOut();
  world.step();
  EXPECT_FLOAT_EQ(cam->orthographic_size(), 10);
  EXPECT_FALSE(zoom->zoomingNow);
}

TEST_F(CameraTest, AnUnloadMidTransitionLeavesNothingBehindForTheNextLevel) {
  cam->set_orthographic_size(10);
  zoom_level({0, 0, 0});
  int hidden = 0;
  zoom->hideZoom.add_listener([&] { ++hidden; });
  // Together with ZoomIn this leaves both the targeting and the zooming state set at the moment
  // the level goes.
  zoom->TargetCamera();
  zoom->ZoomIn();
  ASSERT_TRUE(zoom->zoomingNow);
  world.unload_scene(*level);
  EXPECT_EQ(hidden, 1);
  EXPECT_FALSE(zoom->isInitialized);
  EXPECT_FALSE(zoom->zoomingNow);
  EXPECT_FALSE(zoom->isTargetingCamera);
  EXPECT_FALSE(zoom->isZoomed);

  // The next level follows its character without waiting for a press.
  level = &world.create_scene("Next");
  world.set_active_scene(*level);
  GameObject* c = world.create_object("Main Camera", level);
  c->set_tag("MainCamera");
  // The old camera went with its level, so the pointer must be replaced before the helpers use it.
  cam = c->add_component<Camera>();
  cam->set_aspect(16.0f / 9.0f);
  cam->set_orthographic_size(5);
  zoom_level({0, 0, 0});
  zoom->cameraCollider->set_size({200, 200});
  zoom->deltaYposition = 0;
  zoom->characterMovement->game_object()->set_position({6, 0, 0});
  world.run_seconds(3);
  // The zoom component is the same one as before the unload; a state left over from the first
  // level would keep it from following here.
  EXPECT_NEAR(cam_at().x, 6, 0.05f);
}

TEST_F(CameraTest, AutoSizeBeforeTheLevelAllowsZoomOnlyRecordsTheSize) {
  cam->game_object()->set_position({3, 4, -10});
  cam->set_orthographic_size(6);
  int outs = 0;
  zoom->onZoomOut.add_listener([&] { ++outs; });
  zoom->OnAutoSizeCam();
  // Gives a zoom-out or a move a second to show itself if the call had started one.
  world.run_seconds(1);
  EXPECT_FLOAT_EQ(zoom->orthographicSizeRepear, 6);
  EXPECT_EQ(outs, 0);
  EXPECT_EQ(cam_at(), Vec2(3, 4));
}

// The lever sets the target on the hub, the hub raises its events, and the zoom acts on them. The
// test makes the connection between hub and zoom itself, with the three listeners below.
TEST_F(CameraTest, ATargetFromALevelScriptAndItsCancelRestoreThePlayersZoom) {
  cam->set_orthographic_size(10);
  zoom_level({0, 0, 0});
  zoom->cameraCollider->set_size({200, 200});
  // Transitions end at once, so the short runs below are enough to see their final size.
  zoom->duration = 0;
  hub->onTargetCamera.add_listener([&] { zoom->TargetCamera(); });
  hub->zoomTarget.add_listener([&] { zoom->ZoomInTarget(); });
  hub->cancelTarget.add_listener([&] { zoom->CancelTargetCamera(); });
  GameObject* far = world.create_object("Far", level);
  far->set_position({20, 3, 0});
  auto* lever = world.create_object("Lever", level)->add_component<SetTargetCamera>();
  lever->gObj.reset(far);
  lever->zoomOrth = 3;
  world.run_seconds(0.6);
  zoom->ClickOnZoom();  // the player had zoomed in
  world.run_seconds(0.2);
  ASSERT_TRUE(zoom->isZoomed);
  lever->SetZoomAndTarget();
  // The hub holds the aim by the time the call returns; the camera gets there in the run that
  // follows.
  EXPECT_EQ(hub->CameraTarget(), Vec2(20, 3));
  world.run_seconds(0.2);
  EXPECT_FLOAT_EQ(cam->orthographic_size(), 3);
  EXPECT_NEAR(cam_at().x, 20, 1e-3);
  // Cancelled within the press interval of the player's press: the restore
  // is the game's own and still happens.
  zoom->lastTouchTime = static_cast<float>(world.time().time());
  lever->CancelTarget();
  world.run_seconds(0.2);
  EXPECT_TRUE(zoom->isZoomed);
  // The size before the target was the player's zoomed one, so the restore goes to targetZoomSize
  // and not to the full 10.
  EXPECT_FLOAT_EQ(cam->orthographic_size(), zoom->targetZoomSize);
}

TEST_F(CameraTest, ZoomOptionIsStoredAndAnotherKindReadsAsAbsent) {
  GameObject* o = world.create_object("Options", level);
  // Inactive while the listeners are added, so that the events raised on the first activation are
  // counted.
  o->set_active(false);
  auto* option = o->add_component<OptionsZoomController>();
  int on = 0, off = 0;
  option->onZoom.add_listener([&] { ++on; });
  option->offZoom.add_listener([&] { ++off; });
  o->set_active(true);
  // Nothing is stored yet, which reads as off.
  EXPECT_EQ(off, 1);
  option->SetZoomStatus(true);
  EXPECT_EQ(on, 1);
  // A second Settings object reads the file from disk, so this shows that the choice was written
  // out and not just kept in memory.
  Settings reread(data.path() / "settings.json");
  EXPECT_EQ(reread.get_int("ZoomStatus"), 1);
  o->set_active(false);
  o->set_active(true);
  EXPECT_EQ(on, 2);
  LogCapture log;
  // The right key and digit, but stored as a string. It must not be read as the number 1.
  world.settings().set_string("ZoomStatus", "1");
  o->set_active(false);
  o->set_active(true);
  // The first activation and this one; the value of the other kind is treated like no value at
  // all.
  EXPECT_EQ(off, 2);
  EXPECT_TRUE(log.contains("ZoomStatus", LogType::Warning));
}

}  // namespace
}  // namespace lantern
