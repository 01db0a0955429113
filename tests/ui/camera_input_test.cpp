/*
 * Checks how a camera maps between pixels and world units, and how fed input events turn into
 * per-frame state. Events given to Input show up at the next World::step, so the tests feed, step,
 * then read, and step again to see which states last one frame and which persist. Touches also
 * drive the pointer and button 0, so both kinds of input end in the same state.
 */
#include <gtest/gtest.h>

#include "platform/engine/screen.h"
#include "platform/engine/world.h"
#include "platform/ui/camera.h"
#include "platform/ui/input.h"

using namespace lantern;

namespace {

TEST(CameraTest, ScreenAndWorldPointsAtTheEdges) {
  World w;
  Screen::of(w).set_resolution(1280, 720, FullScreenMode::Windowed);
  GameObject* o = w.create_object("Cam");
  o->set_position({2, 1, -10});
  auto* cam = o->add_component<Camera>();
  cam->set_orthographic_size(5);
  EXPECT_FLOAT_EQ(cam->aspect(), 1280.0f / 720.0f);
  // Orthographic size is half the view's height, so 5 gives 10 units over 720 pixels, 72 pixels a
  // unit. Half the width is then 5 * 1280 / 720 = 8.889.
  const float half_w = 5 * 1280.0f / 720.0f;

  struct Case {
    // z is the distance in front of the camera: 10 from a camera at z -10 lands on world z 0. In
    // the last case 320 is a quarter of the width and 540 three quarters of the height, giving x 2
    // - 4.444 and y 1 + 2.5.
    Vec3 screen;
    Vec3 world;
  } cases[] = {
      {{0, 0, 10}, {2 - half_w, -4, 0}},
      {{1280, 720, 10}, {2 + half_w, 6, 0}},
      {{640, 360, 0}, {2, 1, -10}},  // depth 0: the camera's own depth
      {{320, 540, 10}, {2 - half_w / 2, 3.5f, 0}},
  };
  for (const auto& c : cases) {
    const Vec3 wp = cam->screen_to_world_point(c.screen);
    EXPECT_NEAR(wp.x, c.world.x, 1e-4f);
    EXPECT_NEAR(wp.y, c.world.y, 1e-4f);
    EXPECT_NEAR(wp.z, c.world.z, 1e-4f);
    // The way back is looser because a world error of 1e-4 is already about 0.007 pixels at this
    // scale.
    const Vec3 back = cam->world_to_screen_point(c.world);
    EXPECT_NEAR(back.x, c.screen.x, 1e-2f);
    EXPECT_NEAR(back.y, c.screen.y, 1e-2f);
  }
  // The right and top edges of the view fall just outside the screen; the
  // left and bottom ones inside.
  const Vec3 right_top = cam->world_to_screen_point({2 + half_w, 6, 0});
  EXPECT_FALSE(Input::of(w).within_screen({right_top.x, 100}));
  EXPECT_FALSE(Input::of(w).within_screen({100, right_top.y}));
  const Vec3 left_bottom = cam->world_to_screen_point({2 - half_w, -4, 0});
  EXPECT_TRUE(Input::of(w).within_screen(left_bottom.xy()));
  EXPECT_TRUE(Input::of(w).within_screen({1279.9f, 719.9f}));
  EXPECT_FALSE(Input::of(w).within_screen({-0.1f, 10}));

  // A viewport on the right half: the same world box on half the pixels.
  cam->set_viewport({0.5f, 0}, {0.5f, 1});
  EXPECT_FLOAT_EQ(cam->aspect(), 640.0f / 720.0f);
  // The right half starts at pixel 640 and is 640 wide, so the camera's centre lands on 640 + 320
  // = 960.
  const Vec3 mid = cam->world_to_screen_point({2, 1, 0});
  EXPECT_NEAR(mid.x, 960, 1e-3f);
  // A set aspect replaces the one derived from the viewport.
  cam->set_aspect(2);
  EXPECT_FLOAT_EQ(cam->aspect(), 2);
}

TEST(CameraTest, MainCameraPrefersTheTaggedOne) {
  World w;
  EXPECT_EQ(Camera::main(w), nullptr);
  auto* a = w.create_object("A")->add_component<Camera>();
  EXPECT_EQ(Camera::main(w), a);
  GameObject* bo = w.create_object("B");
  bo->set_tag("MainCamera");
  auto* b = bo->add_component<Camera>();
  // The tag wins over creation order, as A came first; once B is disabled the untagged A serves
  // again.
  EXPECT_EQ(Camera::main(w), b);
  b->set_enabled(false);
  EXPECT_EQ(Camera::main(w), a);
}

struct InputFixture : ::testing::Test {
  World w;
  // Declared after w because members are initialised in order and this reference is taken from w.
  Input& in = Input::of(w);
};

TEST_F(InputFixture, ButtonsAndKeysHaveOneStatePerFrame) {
  w.step();
  EXPECT_FALSE(in.pointer_present());  // no pointer until one is reported
  in.pointer_button(0, true, {10, 20});
  w.step();
  EXPECT_TRUE(in.button_down(0));
  EXPECT_TRUE(in.button_held(0));
  EXPECT_FALSE(in.button_up(0));
  EXPECT_TRUE(in.pointer_present());
  EXPECT_EQ(in.pointer_position(), (Vec2{10, 20}));
  w.step();
  EXPECT_FALSE(in.button_down(0));
  EXPECT_TRUE(in.button_held(0));
  in.pointer_move({30, 40});
  in.pointer_button(0, false, {30, 40});
  w.step();
  EXPECT_TRUE(in.button_up(0));
  EXPECT_FALSE(in.button_held(0));
  EXPECT_EQ(in.pointer_position(), (Vec2{30, 40}));
  w.step();
  EXPECT_FALSE(in.button_up(0));

  // A quick click between two frames: down and up in the same frame; a second
  // click fed before the next frame waits for it.
  in.pointer_button(1, true, {1, 1});
  in.pointer_button(1, false, {1, 1});
  in.pointer_button(1, true, {2, 2});
  in.pointer_button(1, false, {2, 2});
  // Four events are waiting, but this step takes only the first down and up. The second press of
  // the same button stays queued, so neither click is lost.
  w.step();
  EXPECT_TRUE(in.button_down(1) && in.button_up(1));
  EXPECT_FALSE(in.button_held(1));
  EXPECT_FALSE(in.button_down(0));
  w.step();
  EXPECT_TRUE(in.button_down(1) && in.button_up(1));
  EXPECT_EQ(in.pointer_position(), (Vec2{2, 2}));
  w.step();
  EXPECT_FALSE(in.button_down(1) || in.button_up(1));

  in.key("Escape", true);
  in.key("A", true);
  w.step();
  EXPECT_TRUE(in.key_down("Escape"));
  EXPECT_EQ(in.keys_pressed(), (std::vector<std::string>{"Escape", "A"}));
  w.step();
  EXPECT_FALSE(in.key_down("Escape"));
  EXPECT_TRUE(in.key_held("Escape"));
  in.key("Escape", false);
  w.step();
  EXPECT_TRUE(in.key_up("Escape"));
  EXPECT_FALSE(in.key_held("Escape"));
  EXPECT_TRUE(in.key_held("A"));
}

TEST_F(InputFixture, TouchPhasesAndThePointerTheyDrive) {
  in.touch(0, TouchPhase::Began, {100, 100});
  w.step();
  ASSERT_EQ(in.touch_count(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  EXPECT_TRUE(in.button_down(0));
  EXPECT_EQ(in.pointer_position(), (Vec2{100, 100}));
  w.step();
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Stationary);
  in.touch(0, TouchPhase::Moved, {110, 100});
  in.touch(1, TouchPhase::Began, {500, 500});  // a second finger does not move the pointer
  w.step();
  ASSERT_EQ(in.touch_count(), 2u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
  EXPECT_EQ(in.touches()[0].delta_position, (Vec2{10, 0}));
  EXPECT_EQ(in.touches()[1].phase, TouchPhase::Began);
  EXPECT_EQ(in.pointer_position(), (Vec2{110, 100}));
  in.touch(0, TouchPhase::Ended, {110, 100});
  in.touch(1, TouchPhase::Canceled, {500, 500});
  w.step();
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  EXPECT_EQ(in.touches()[1].phase, TouchPhase::Canceled);
  EXPECT_TRUE(in.button_up(0));
  EXPECT_TRUE(in.pointer_present());  // still there for the release frame
  w.step();
  EXPECT_EQ(in.touch_count(), 0u);
  EXPECT_FALSE(in.pointer_present());

  // A tap fed entirely between two frames shows its begin, then its end.
  in.touch(3, TouchPhase::Began, {5, 5});
  in.touch(3, TouchPhase::Ended, {5, 5});
  // Unlike a button click, a tap is spread over two frames, so code reading one phase per touch
  // sees both Began and Ended.
  w.step();
  ASSERT_EQ(in.touch_count(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  w.step();
  ASSERT_EQ(in.touch_count(), 1u);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  // The finger's id here is 3, so driving button 0 is not reserved for touch id 0.
  EXPECT_TRUE(in.button_up(0));
}

TEST_F(InputFixture, VerticalAxisFromTheArrowKeys) {
  w.time().set_target_frame_rate(10);  // 0.1 s frames: the axis moves 0.3 a frame
  in.key("UpArrow", true);
  w.step();
  EXPECT_FLOAT_EQ(in.axis_raw("Vertical"), 1);
  EXPECT_NEAR(in.axis("Vertical"), 0.3f, 1e-5f);
  w.run_frames(5);
  // Five more frames would reach 0.3 + 1.5 = 1.8; the axis is capped at 1.
  EXPECT_FLOAT_EQ(in.axis("Vertical"), 1);
  in.key("DownArrow", true);
  w.step();
  EXPECT_FLOAT_EQ(in.axis_raw("Vertical"), 0);  // both held cancel out
  EXPECT_NEAR(in.axis("Vertical"), 0.7f, 1e-5f);
  in.key("UpArrow", false);
  w.step();
  EXPECT_FLOAT_EQ(in.axis_raw("Vertical"), -1);
  // Without the reset to 0 this would read 0.7 - 0.3 = 0.4.
  EXPECT_NEAR(in.axis("Vertical"), -0.3f, 1e-5f);  // a reversal starts from 0
  EXPECT_FLOAT_EQ(in.axis_raw("Horizontal"), 0);
  EXPECT_FLOAT_EQ(in.axis("Unknown"), 0);
}

}  // namespace
