// The television mini-game: tuning, scrolling, the piece's input, shots and
// contacts, played through the input, the event system and physics.
#include "run_fixture.h"

#include "interaction/touch_controller.h"
#include "platform/engine/screen.h"
#include "platform/ui/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_press.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

using MiniGame = RunWorld;

// Each enable takes the whole tens of the scene number off the speed, starting from -2. Scene 25
// gives -2 - 2 = -4 and, after a second enable, -6; scene 9 has no whole ten and stays at -2. The
// cases sit on both sides of the steps at 10 and 20.
TEST_F(MiniGame, ScrollSpeedFallsWithTheSceneNumberOnEveryEnable) {
  struct Case {
    int scene;
    float once, twice;
  };
  for (const Case& c : {Case{0, -2, -2}, Case{9, -2, -2}, Case{10, -3, -4}, Case{19, -3, -4}, Case{25, -4, -6}}) {
    entry->publicSceneNumber = c.scene;
    auto* c_config = world->create_object("Config", scene)->add_component<Main::ConfigControl>();
    EXPECT_EQ(c_config->speedScene, c.once) << c.scene;
    // Switching off and on again applies the reduction a second time on top of the first.
    c_config->set_enabled(false);
    c_config->set_enabled(true);
    EXPECT_EQ(c_config->speedScene, c.twice) << c.scene;
  }
  // Without a scene reference the speed keeps its starting value. The warning count covers the
  // whole test, so the earlier cases must have logged none.
  scenes->_currentSceneReference.reset();
  auto* lost = world->create_object("Lost", scene)->add_component<Main::ConfigControl>();
  EXPECT_EQ(lost->speedScene, -2);
  EXPECT_EQ(static_cast<int>(captured.of(LogType::Warning).size()), 1);
}

TEST_F(MiniGame, StartsScrollingOneAndAHalfSecondsInAndSettlesAfterTheFinish) {
  int started = 0;
  // The timer only raises the event; the scrolling starts because this listener calls
  // OnMiniGameStart, as a bound call would.
  scroller->_startGame.add_listener([&] {
    ++started;
    scroller->OnMiniGameStart();
  });
  scroller->SpeedScene = -2;
  // The checks at 1.4 s and 1.6 s enclose the delay of 1.5 s with room for a few frames of
  // rounding.
  world->run_seconds(1.4);
  EXPECT_EQ(started, 0);
  EXPECT_EQ(run->local_position().x, 0);
  world->run_seconds(0.2);
  EXPECT_EQ(started, 1);
  // Taken after the start, so the second that follows is pure scrolling: -2 units a second for 1
  // s. The tolerance of 0.05 is just over one frame's travel of 0.04.
  const float before = run->local_position().x;
  world->run_seconds(1.0);
  EXPECT_NEAR(run->local_position().x - before, -2.0f, 0.05f);
  const float at_finish = run->position().x;
  scroller->OnMiniGameFinish();
  // Ten seconds are ample for the run to coast to its resting place 3 units further on, where the
  // scrolling flag must be off.
  world->run_seconds(10);
  EXPECT_FALSE(scroller->_moveScene);
  EXPECT_NEAR(run->position().x, at_finish - 3, 1e-3f);
}

// The press travels the full path: the pointer hits the image on the canvas, PointerPress raises
// its events, and the bound calls reach the piece by component and operation name.
TEST_F(MiniGame, OnScreenButtonRampsThroughTheEventSystemAndDropsAtRelease) {
  Screen::of(*world).set_resolution(1280, 720, FullScreenMode::Windowed);
  GameObject* cam = world->create_object("Camera", scene);
  cam->set_tag("MainCamera");
  cam->set_position({0, 0, -10});
  cam->add_component<Camera>();
  GameObject* canvas = world->create_object("Canvas", scene);
  canvas->add_component<Canvas>();
  GameObject* up = world->create_object("UpButton", canvas);
  // The button is 200 by 200 and centred on the canvas, so the pointer at 640, 360 in a 1280 by
  // 720 window falls on its middle.
  up->add_component<RectTransform>()->set_size_delta({200, 200});
  up->add_component<Image>();
  auto* press = up->add_component<PointerPress>();
  press->onDown.add_persistent_call(call(piece, "KeyController", "Translation", Argument::of(1)));
  press->onUp.add_persistent_call(call(piece, "KeyController", "touchUp"));
  config->speedKey = 0.2f;
  // The buttons answer while the scene's routing is off (the hint screen's pause).
  world->create_object("Routing", scene)->add_component<TouchController>()->set_enabled(false);

  Input& in = Input::of(*world);
  in.pointer_move({640, 360});
  in.pointer_button(0, true, {640, 360});
  // The input rises gradually: about half after 0.34 s and the full value after twice that. One
  // frame adds roughly 0.03, hence the tolerance of 0.04.
  world->run_seconds(0.34);
  EXPECT_NEAR(piece->translation, 0.5f, 0.04f);
  EXPECT_TRUE(piece->upBtn->get_bool("Click"));
  world->run_seconds(0.34);
  // Compared tightly, because the ramp must stop at 1 and not overshoot it.
  EXPECT_FLOAT_EQ(piece->translation, 1.0f);
  in.pointer_button(0, false, {640, 360});
  world->step();
  // There is no ramp on the way down; one frame after the release the input is zero.
  EXPECT_EQ(piece->translation, 0);
  EXPECT_FALSE(press->IsPressed());
}

// The up arrow runs first, so the down arrow starts from the upper bound and has to cross all 8
// units from 4 to -4 within its six seconds.
TEST_F(MiniGame, PieceStaysWithinItsBoundsWhateverTheInput) {
  for (const char* arrow : {"UpArrow", "DownArrow"}) {
    key(arrow, true);
    world->run_seconds(6);
    key(arrow, false);
    world->step();
    EXPECT_FLOAT_EQ(piece_y(), arrow[0] == 'U' ? 4.0f : -4.0f) << arrow;
    EXPECT_EQ(piece->game_object()->local_position().z, 0);
  }
}

// The first press fires at once and starts a wait. A second request during the wait is remembered
// and served when the wait ends, and it produces one shot only.
TEST_F(MiniGame, FireTwiceWithinTheWaitGivesAShotNowAndOneWhenItEnds) {
  tap_key("Space");
  EXPECT_EQ(shot_count(), 1);
  world->step();
  piece->Fire();
  piece->UnFire();  // must not cancel the pending shot
  // About 0.12 s after the first shot the wait is still running; the next check, at about 0.24 s,
  // lies beyond it.
  world->run_seconds(0.1);
  EXPECT_EQ(shot_count(), 1);
  world->run_seconds(0.12);
  EXPECT_EQ(shot_count(), 2);
  world->run_seconds(0.5);
  EXPECT_EQ(shot_count(), 2);  // one request, one shot
  auto* flying = shots->child(0)->get_component<Main::BullerControl>();
  // The flying copy has taken its speed from the tuning object, so tests that need another speed
  // change it there before firing.
  EXPECT_EQ(flying->BulletSpeed, config->speedBullet);
}

// The obstacle stands 2 units in front of the piece. Nothing starts the scrolling here, so it is
// still there when the shot arrives.
TEST_F(MiniGame, ShotsStopAtWallsAndObstaclesButFlyPastOtherTags) {
  struct Case {
    const char* tag;
    bool stops;
  };
  for (const Case& c : {Case{"Respawn", true}, Case{"Wall", true}, Case{"Finish", false}, Case{"Untagged", false}}) {
    GameObject* o = obstacle(c.tag, {2, 0}, c.tag);
    tap_key("Space");
    world->run_seconds(0.8);
    EXPECT_EQ(shot_count(), c.stops ? 0 : 1) << c.tag;
    // Shots that flew past are still under way and would be counted in the next case. The pause
    // after this lets the destroyed objects leave the world.
    for (auto& s : shots->children()) world->destroy(s.get());
    world->destroy(o);
    world->run_seconds(0.3);
  }
}

class FarRun : public RunWorld {
  float arena_x() const override { return 500; }
};

// At 50 units a second the shot is 75 units out after 1.5 s and 125 units out after 2.5 s, on
// either side of the limit of 100. With the arena at 500, a distance measured from the origin
// would have removed it at once.
TEST_F(FarRun, ShotsAreRemovedAHundredUnitsPastTheTelevisionNotTheOrigin) {
  // Set before firing, because a shot takes its speed when it is made.
  config->speedBullet = 50;
  tap_key("Space");
  world->run_seconds(1.5);
  EXPECT_EQ(shot_count(), 1);  // 75 units out, at x 575
  world->run_seconds(1.0);
  EXPECT_EQ(shot_count(), 0);
}

TEST_F(MiniGame, RespawnKillsOnceAndFinishWinsOnceInsideTheRunOnly) {
  // The level behind the television carries the same tags: it must not count.
  obstacle("LevelSpikes", {0, 0}, "Respawn", nullptr)->set_parent(nullptr);
  obstacle("LevelGoal", {0, 0}, "Finish", nullptr)->set_parent(nullptr);
  world->run_seconds(0.2);
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(finishes, 0);

  obstacle("Spikes", {0, 0}, "Respawn");
  // Overlaps the piece together with the first spikes, so two contacts have to yield a single
  // death.
  obstacle("MoreSpikes", {0, 0.1f}, "Respawn");
  world->run_seconds(0.2);
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(piece->_deth);
}

TEST_F(MiniGame, AfterTheFinishNothingShootsOrMovesAndThePieceDriftsHome) {
  // Moved off centre so that there is a way home to travel; the goal is put on the same spot for
  // immediate contact.
  piece->game_object()->set_local_position({1.0f, 0.5f, 0});
  obstacle("Goal", {1.0f, 0.5f}, "Finish");
  world->run_seconds(0.1);
  ASSERT_EQ(finishes, 1);
  // Spikes on top of the piece, a held arrow and a shot are all tried after the win, and none of
  // them may have an effect.
  obstacle("LateSpikes", {1.0f, 0.5f}, "Respawn");
  key("UpArrow", true);
  tap_key("Space");
  // Long enough for the slow drift from (1, 0.5) to the centre to finish; the end position is then
  // compared closely.
  world->run_seconds(25);
  EXPECT_EQ(shot_count(), 0);
  EXPECT_EQ(deaths, 0);  // a won run is not rebuilt under the opening cover
  EXPECT_EQ(finishes, 1);
  const Vec3 p = piece->game_object()->local_position();
  EXPECT_NEAR(p.x, 0, 1e-4f);
  EXPECT_NEAR(p.y, 0, 1e-4f);
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(MiniGame, DeveloperF12FinishesOnlyInDeveloperMode) {
  tap_key("F12");
  EXPECT_EQ(finishes, 0);
  game->IsDev = true;
  // The flag was changed while the piece was already running, so it is switched off and on again
  // to take up the new value.
  piece->set_enabled(false);
  piece->set_enabled(true);
  tap_key("F12");
  // The second press shows that a finished run does not finish again.
  tap_key("F12");
  EXPECT_EQ(finishes, 1);
}

// Shutter and hatch stand 3 and 6 units ahead and should react to the piece alone, each a single
// time. Shots, which are trigger boxes too, must not set them off.
TEST_F(MiniGame, ShutterClosesAndHatchOpensOnceForThePieceOnly) {
  world->begin_construction();
  GameObject* wall = world->create_object("ShutterWall", run);
  GameObject* s = obstacle("Shutter", {3, 0}, "Untagged");
  auto* shutter = s->add_component<Main::ZatvorController>();
  shutter->wall.reset(wall);
  shutter->animator.reset(add_machine(s));
  GameObject* h = obstacle("Hatch", {6, 0}, "Untagged");
  auto* hatch = h->add_component<Main::LucControl>();
  hatch->animator.reset(add_machine(h));
  // The wall was created active; after construction and one frame the shutter has hidden it.
  world->end_construction();
  world->step();
  EXPECT_FALSE(wall->active_self());

  tap_key("Space");  // a shot passes first: no piece
  world->run_seconds(0.4);
  EXPECT_FALSE(shutter->open);
  EXPECT_FALSE(hatch->open);
  // At -10 units a second the shutter reaches the piece after about 0.3 s and the hatch after
  // about 0.6 s, so one second covers both.
  scroller->SpeedScene = -10;
  scroller->OnMiniGameStart();
  world->run_seconds(1.0);
  EXPECT_TRUE(wall->active_self());
  EXPECT_TRUE(shutter->animator->get_bool("Active"));
  EXPECT_TRUE(hatch->animator->get_bool("Open"));
  // Back over both again: nothing happens a second time.
  shutter->animator->set_bool("Active", false);
  // Both bools are cleared by hand, so a second reaction would show as a bool that is true again.
  hatch->animator->set_bool("Open", false);
  // The run is put back while it is still scrolling, so both obstacles pass over the piece once
  // more.
  run->set_local_position({0, 0, 0});
  world->run_seconds(1.0);
  EXPECT_FALSE(shutter->animator->get_bool("Active"));
  EXPECT_FALSE(hatch->animator->get_bool("Open"));
}

// The live half carries the head with the trigger, the dead half starts hidden. A hit swaps the
// two and moves the dead half to where the head was.
TEST_F(MiniGame, AShotKillsAHedgehogWhereItsHeadIs) {
  world->begin_construction();
  GameObject* e = world->create_object("Hedgehog", run);
  auto* ezh = e->add_component<Main::EzhMainController>();
  ezh->anim.reset(add_machine(e));
  GameObject* live = world->create_object("Live", e);
  GameObject* head = world->create_object("Head", live);
  // Offset from the hedgehog's origin, so the final position tells the two apart. The box is 1
  // unit high and reaches from -0.3 to 0.7, so a shot flying at height 0 still hits it.
  head->set_local_position({2, 0.2f, 0});
  add_box(head, {1, 1}, false);
  ezh->onTriggerEnterEvent.reset(head->add_component<Main::EzhHeadConroller>());
  GameObject* dead = world->create_object("Dead", e);
  dead->set_active(false);
  ezh->liveEzh.reset(live);
  ezh->desthEzh.reset(dead);
  world->end_construction();
  // Movement starts after a delay; 2.1 s is long enough for it to have passed.
  world->run_seconds(2.1);
  EXPECT_TRUE(ezh->anim->get_bool("Moving"));

  tap_key("Space");
  world->run_seconds(0.5);
  EXPECT_FALSE(live->active_self());
  EXPECT_TRUE(dead->active_self());
  EXPECT_NEAR(dead->position().x, 2, 1e-4f);
  EXPECT_NEAR(dead->position().y, 0.2f, 1e-4f);
}

TEST_F(MiniGame, MoversWithoutAStateMachine) {
  // A hedgehog reports the missing machine; spikes and cubes say nothing.
  world->create_object("Spikes", run)->add_component<Main::PikiController>();
  world->create_object("Cube", run)->add_component<Main::CubeController>();
  world->create_object("Hedgehog", run)->add_component<Main::EzhMainController>();
  // Runs past the start delays, so the components have had their chance to reach for the machine.
  world->run_seconds(2.1);
  EXPECT_EQ(static_cast<int>(captured.of(LogType::Error).size()), 1);
  EXPECT_TRUE(logged("Component of type StateMachine is missing on the object Hedgehog."));
}

// Measures the random delay in frames and requires the same count again for the same seed.
TEST_F(MiniGame, RandomDelaysFollowTheSeed) {
  auto moved_at = [&](std::uint64_t seed) {
    // Seeded before the cube exists, so its first draw comes from the start of the sequence.
    world->random().seed(seed);
    GameObject* o = world->create_object("Cube", run);
    auto* m = add_machine(o);
    o->add_component<Main::CubeController>();
    int frames = 0;
    // The cap of 200 frames ends the loop if the bool is never set; the check on the upper limit
    // then fails instead of the test hanging.
    while (!m->get_bool("Move") && frames < 200) {
      world->step();
      ++frames;
    }
    world->destroy(o);
    return frames;
  };
  const int a = moved_at(7);
  // 101 frames of 0.02 s are 2.02 s: a delay of at most 2 s and one frame to act on it.
  EXPECT_LE(a, 101);
  EXPECT_EQ(moved_at(7), a);
}

// The first control starts with nothing saved and stays silent. After SaveFinishStatus has written
// the value, a newly created control raises onFinish on its own.
TEST_F(MiniGame, FinishIsRememberedInTheSettings) {
  auto* first = world->create_object("Finish", run)->add_component<Main::FinishControl>();
  int won = 0;
  first->onFinish.add_listener([&] { ++won; });
  world->step();
  EXPECT_EQ(won, 0);
  first->SaveFinishStatus();
  EXPECT_EQ(world->settings().get_int("finish"), 1);
  auto* again = world->create_object("Finish2", run)->add_component<Main::FinishControl>();
  again->onFinish.add_listener([&] { ++won; });
  world->step();
  // Both listeners share the counter, so a value of 1 also shows that the first control did not
  // raise its event after saving.
  EXPECT_EQ(won, 1);
}

// A shot without a template must log one error and produce nothing. The arrow afterwards shows
// that the piece still takes input.
TEST_F(MiniGame, MissingShotTemplateIsReportedAndTheRunGoesOn) {
  piece->_bullet.reset();
  tap_key("Space");
  world->run_seconds(0.5);
  EXPECT_EQ(shot_count(), 0);
  EXPECT_EQ(static_cast<int>(captured.of(LogType::Error).size()), 1);
  key("UpArrow", true);
  world->run_seconds(0.5);
  EXPECT_GT(piece_y(), 0);
}

}  // namespace
