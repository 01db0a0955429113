// Button feedback frame by frame, the in-game menu's gates, version labels,
// colour propagation, the ripple and the runaway button.
#include <gtest/gtest.h>

#include "core/game_progress_manager.h"
#include "core/main_game_controller.h"
#include "menus_fixture.h"
#include "platform/ui/camera.h"
#include "scenes/scene_list.h"
#include "scenes/scene_manipulator.h"
#include "ui/menu_buttons.h"
#include "ui/menu_controller.h"
#include "ui/value_setters.h"

using namespace lantern;
using menustest::MenusTest;

namespace {
// Absolute tolerance for comparing floats. The hover scale moves by 0.03 or more a frame in the
// checks below, so this absorbs rounding but still catches a skipped or doubled step.
constexpr float kNear = 1e-5f;
}

// The handlers are called directly, without an event system, so each phase is a handler call
// followed by counted frames. The rest scale is 2 rather than 1, which shows that growth and
// shrinking are relative to the object's own scale.
TEST_F(MenusTest, ButtonGrowsUnderThePointerShrinksWhenPressedAndEasesBack) {
  auto* o = w.create_object("Play");
  o->set_local_scale({2, 2, 1});
  auto* b = o->add_component<MenuButtonEvent>();
  PointerEventData e;
  b->on_pointer_enter(e);
  // A tenth of the remaining way to 2 * 1.2 each frame, whatever the frame time.
  const float hovered[] = {2.04f, 2.076f, 2.1084f};
  // The target is 2 * 1.2 = 2.4. The frames go 2 + 0.1 * 0.4 = 2.04, then 2.04 + 0.1 * 0.36 =
  // 2.076, then 2.076 + 0.1 * 0.324 = 2.1084.
  for (float expected : hovered) {
    w.step();
    EXPECT_NEAR(o->local_scale().x, expected, kNear);
  }
  // The z axis rests at 1 and heads for 1.2, so after three frames it has covered 1 - 0.729 of the
  // way and stands at 1.0542. Each axis is scaled from its own rest value.
  EXPECT_NEAR(o->local_scale().z, 1.0f + 0.2f * (1 - 0.9f * 0.9f * 0.9f), kNear);

  b->on_pointer_down(e);
  // The press divides the rest scale, not the hovered one: 2 / 1.1 is about 1.818, although x had
  // already reached 2.1084. It applies at once, with no frame in between.
  EXPECT_NEAR(o->local_scale().x, 2 / 1.1f, kNear);
  w.run_frames(3);
  EXPECT_NEAR(o->local_scale().x, 2 / 1.1f, kNear) << "held while pressed";

  // The exit comes before the release, so the button returns to its rest scale of 2 and not to the
  // hovered 2.4.
  b->on_pointer_exit(e);
  b->on_pointer_up(e);
  float last = o->local_scale().x;
  // Six frames are one more than the transition needs. The loop only requires that the scale never
  // steps backwards; the end value is checked after it.
  for (int i = 0; i < 6; ++i) {
    w.step();
    EXPECT_GE(o->local_scale().x, last - kNear);
    last = o->local_scale().x;
  }
  // The transition is done within scaleTime (five 0.02 s frames).
  EXPECT_NEAR(last, 2, kNear);
}

// The press divides by one plus the amount, so -1 gives a divisor of 0 and -3 gives -2. Both must
// leave the scale at 1 and log a single warning, instead of producing an infinite or mirrored
// button.
TEST_F(MenusTest, APressThatWouldDivideByZeroOrLessKeepsTheScale) {
  for (float amount : {-1.0f, -3.0f}) {
    auto* o = w.create_object("Odd");
    auto* b = o->add_component<MenuButtonEvent>();
    b->scaleAmount = amount;
    PointerEventData e;
    // Cleared in each pass so that the count of one warning belongs to this amount alone.
    logs.clear();
    b->on_pointer_down(e);
    EXPECT_EQ(o->local_scale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(logs.of(LogType::Warning).size(), 1u);
  }
}

// The menu opens only if it is closed, the main controller allows it, touch is on and the game is
// not paused. The test counts how often onShowMenu is raised by TryClickMenu.
TEST_F(MenusTest, InGameMenuOpensOnlyWhenEveryGateIsOpen) {
  auto* main = w.create_object("Main")->add_component<MainGameController>();
  auto* progress = GameProgressManager::Manager();
  auto* menu = w.create_object("Interface")->add_component<MenuInGameController>();
  int opened = 0;
  menu->onShowMenu.add_listener([&] { ++opened; });
  struct Gate {
    bool menu_open, show_menu, touch, pause;
    bool opens;
  };
  // The first row has all four gates open. Each later row shuts exactly one of them, so a gate
  // that stops being checked fails in its own row.
  const Gate gates[] = {
      {false, true, true, false, true},  {true, true, true, false, false}, {false, false, true, false, false},
      {false, true, false, false, false}, {false, true, true, true, false},
  };
  for (const Gate& g : gates) {
    menu->SwitchMenu(g.menu_open);
    main->IsShowMenu = g.show_menu;
    progress->IsTouch = g.touch;
    progress->IsPause = g.pause;
    // Reset after the state is set up, so that whatever SwitchMenu raises or logs is not counted
    // as a result of the click.
    opened = 0;
    logs.clear();
    menu->TryClickMenu();
    EXPECT_EQ(opened, g.opens ? 1 : 0) << g.menu_open << g.show_menu << g.touch << g.pause;
    // The whole log is compared, so the click writes exactly one line. It is written for refused
    // clicks as well and reports whether the menu was open, not whether it opened now.
    EXPECT_EQ(logs.texts(), std::vector<std::string>{g.menu_open ? "Try Click Menu: True" : "Try Click Menu: False"});
  }
}

// Drives the controller through reported scene loads and checks the button's visibility and
// IsShowMenu together, since both must change in step.
TEST_F(MenusTest, SceneLoadsShowTheMenuButtonWhereTheEntryAllowsIt) {
  auto* main = w.create_object("Main")->add_component<MainGameController>();
  auto* switching = w.create_object("Scenes")->add_component<SceneManipulator>();
  auto* button = w.create_object("MenuButton");
  // The button reference is filled in before construction ends, so the controller already has it
  // when it comes to life.
  w.begin_construction();
  auto* menu = w.create_object("Interface")->add_component<MenuInGameController>();
  menu->menuButton.reset(button);
  w.end_construction();
  struct Case {
    bool has_entry, main_menu, from_scene;
    bool before;
    bool shown, show_menu;
  };
  // In the first two rows the earlier state is the opposite of the expected one, so the load
  // itself must make the change: a main menu shows the button, an ordinary scene hides it. In the
  // last two, a scene that controls the button itself and a load with no entry, the button was
  // shown and stays shown.
  const Case cases[] = {
      {true, true, false, false, true, true},  {true, false, false, true, false, false},
      {true, false, true, true, true, true},   {false, false, false, true, true, true},
  };
  Scene& scene = w.create_scene("Level", 3);
  for (const Case& c : cases) {
    button->set_active(c.before);
    main->IsShowMenu = c.before;
    switching->_currentSceneReference.reset();
    if (c.has_entry) {
      // A fresh reference for each row, so no flag carries over from the row before.
      switching->_currentSceneReference = std::make_shared<scenes::SceneReference>();
      switching->_currentSceneReference->isMainMenu = c.main_menu;
      switching->_currentSceneReference->isControlFromScene = c.from_scene;
    }
    w.report_scene_loaded(scene);
    EXPECT_EQ(button->active_self(), c.shown) << c.has_entry << c.main_menu << c.from_scene;
    EXPECT_EQ(main->IsShowMenu, c.show_menu);
  }
  w.destroy(menu->game_object());
  // The step lets the destruction complete before the next load is reported.
  w.step();
  button->set_active(false);
  switching->_currentSceneReference = std::make_shared<scenes::SceneReference>();
  // A main menu entry would switch the hidden button on, as in the first row above, so a button
  // that stays hidden shows that the destroyed controller no longer reacts.
  switching->_currentSceneReference->isMainMenu = true;
  w.report_scene_loaded(scene);
  EXPECT_FALSE(button->active_self()) << "no listener outlives the controller";
}

// Covers two labels: one built from the main controller's numbers, one from a LevelVersion object
// found in the loaded scene.
TEST_F(MenusTest, VersionLabelsShowTheControllerAndLevelVersions) {
  auto* label = w.create_object("Version")->add_component<Text>();
  auto* build = label->game_object()->add_component<AddBuildVersion>();
  w.step();
  // With no main controller in the world the label falls back to a dash instead of failing.
  EXPECT_EQ(label->text(), "v: -");
  auto* main = w.create_object("Main")->add_component<MainGameController>();
  main->CodeVersion = 12;
  main->Version = 345;
  // The controller was created after the label had its first frame, so the text has to be rebuilt
  // by an explicit call.
  build->SetVersion();
  EXPECT_EQ(label->text(), "v: 12-345");

  auto* level_label = w.create_object("LevelVersion")->add_component<Text>();
  w.begin_construction();
  auto* show = level_label->game_object()->add_component<ShowLevelVersion>();
  show->textVersion.reset(level_label);
  w.end_construction();
  Scene& scene = w.create_scene("Level", 4);
  // A visible leftover text shows that a load without a LevelVersion clears the label and does not
  // merely leave it alone.
  level_label->set_text("stale");
  w.report_scene_loaded(scene);
  EXPECT_EQ(level_label->text(), "");
  // The object is created inside the reported scene, and the second report of the same scene picks
  // it up.
  w.create_object("Level", &scene)->add_component<LevelVersion>()->version = "1.4";
  w.report_scene_loaded(scene);
  EXPECT_EQ(level_label->text(), "build: 1.4");
}

TEST_F(MenusTest, ImageColourAndPointerFlagReachEveryChildImage) {
  auto* panel = w.create_object("Panel");
  auto* parent = panel->add_component<Image>();
  auto* child = w.create_object("Child", panel)->add_component<Image>();
  auto* hidden = w.create_object("Hidden", panel);
  // Switched off to check that inactive children are collected and coloured too.
  hidden->set_active(false);
  auto* hidden_image = hidden->add_component<Image>();
  w.begin_construction();
  auto* setter = panel->add_component<ImageValueSetter>();
  setter->_ParentComponent.reset(parent);
  w.end_construction();
  w.step();
  // The panel's own image counts along with the two below it, which makes three.
  EXPECT_EQ(setter->_ChildComponents.size(), 3u);
  EXPECT_EQ(child->color(), parent->color()) << "the first frame differs from transparent black";

  // The four channels differ from one another, so a swapped or dropped channel would show in the
  // children.
  parent->set_color({0.2f, 0.4f, 0.6f, 0.5f});
  parent->set_raycast_target(false);
  w.step();
  for (Image* i : {child, hidden_image}) {
    EXPECT_EQ(i->color(), (Color{0.2f, 0.4f, 0.6f, 0.5f}));
    EXPECT_FALSE(i->raycast_target());
  }
  // Only a change is copied: a child set by hand keeps its own until then.
  child->set_color({1, 0, 0, 1});
  // The parent did not change since the last frame, so nothing is copied and the child stays red.
  w.step();
  EXPECT_EQ(child->color(), (Color{1, 0, 0, 1}));
}

// Clicks once without a template and once with one, then follows the single ripple through its
// life of 0.1 s.
TEST_F(MenusTest, RippleAppearsAtTheClickAndGoesAfterItsDuration) {
  auto* cam_object = w.create_object("Camera");
  cam_object->set_tag("MainCamera");
  auto* camera = cam_object->add_component<Camera>();
  camera->set_aspect(1);
  auto* ripple_template = w.create_object("Ripple");
  // The template stays inactive in the world, so the search below has to leave it out by address.
  ripple_template->set_active(false);
  auto* ripple = w.create_object("Button")->add_component<RippleEffectUI>();
  ripple->duration = 0.1f;
  PointerEventData e;
  e.position = {camera->pixel_width() / 2, camera->pixel_height() / 2};

  ripple->on_pointer_click(e);
  EXPECT_EQ(logs.of(LogType::Warning).size(), 1u) << "no template: no ripple";

  ripple->rippleEffectTemplate.reset(ripple_template);
  ripple->on_pointer_click(e);
  std::vector<GameObject*> ripples;
  w.visit_objects(false, [&](GameObject& o) {
    // Matching by prefix accepts a copy whose name carries a suffix. The host object is called
    // Button, so it is not picked up.
    if (&o != ripple_template && o.name().rfind("Ripple", 0) == 0) ripples.push_back(&o);
    return true;
  });
  ASSERT_EQ(ripples.size(), 1u);
  const Vec3 at = camera->screen_to_world_point({e.position.x, e.position.y, 0});
  EXPECT_NEAR(ripples[0]->position().x, at.x, kNear);
  EXPECT_NEAR(ripples[0]->position().y, at.y, kNear);
  // A handle turns false once its object is destroyed, where the raw pointer would be left
  // dangling.
  Handle<GameObject> kept(ripples[0]);
  // Checked at 0.06 s, inside the 0.1 s duration, and again at about 0.16 s, well after it.
  w.run_seconds(0.06);
  EXPECT_TRUE(kept);
  w.run_seconds(0.1);
  EXPECT_FALSE(kept);
}

// The button moves at 5 units a second: ten frames of 0.02 s carry it 5 * 0.02 * 10 = 1 unit. It
// stands still before the pointer enters and stays where it is, at 1, after the pointer leaves.
TEST_F(MenusTest, RunawayButtonMovesRightWhileHovered) {
  auto* o = w.create_object("Away");
  auto* away = o->add_component<ButtonAwayFun>();
  PointerEventData e;
  w.step();
  EXPECT_EQ(o->local_position().x, 0);
  away->on_pointer_enter(e);
  w.run_frames(10);
  EXPECT_NEAR(o->local_position().x, 5 * 0.02f * 10, 1e-4f);
  away->on_pointer_exit(e);
  w.run_frames(5);
  EXPECT_NEAR(o->local_position().x, 1.0f, 1e-4f);
}
