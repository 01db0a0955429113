// The hint screen: icons per level, the host that makes the television, the
// television's runs, finish and exit, the pause under it and its sound area.
#include "../minigame/run_fixture.h"

#include <set>

#include "audio/fades.h"
#include "hints/help_screens.h"
#include "interaction/touch_controller.h"
#include "navigation/character_movement.h"
#include "platform/audio/sound_source.h"
#include "platform/render/renderers.h"
#include "platform/ui/camera.h"

using namespace lantern;
using namespace lantern::testing;

namespace {

// Builds a hint screen from a host and an inactive television template, then follows it through
// opening, runs, finish and exit. LoadHelper makes a copy of the template under the host, so the
// helpers read the live copy through the host and work only after that call. Delays are checked by
// running to just before and just after the expected moment, in frames of 0.05 s. The derived
// suites reuse this world for the level's hint icons, the pause and the sound area, with the scene
// entry deciding the picture shown.
class HintScreen : public GameWorld {
 protected:
  double frame_seconds() const override { return 0.05; }
  void SetUp() override {
    GameWorld::SetUp();
    picture = std::make_shared<Sprite>();
    picture->set_name("Level picture");
    entry = std::make_shared<scenes::SceneReference>();
    entry->publicSceneNumber = 12;
    entry->isMainHelp = true;
    entry->imageHelp = picture;
    scenes->_currentSceneReference = entry;
    world->begin_construction();
    GameObject* cam = world->create_object("Camera", scene);
    cam->set_tag("MainCamera");
    cam->set_position({3, 4, -10});
    cam->add_component<Camera>();

    // The television template, stored inactive; its run template inside it.
    tv_template = world->create_object("Television", scene);
    auto* tv = tv_template->add_component<MainTVHelpController>();
    tv->configControl.reset(tv_template->add_component<Main::ConfigControl>());
    tv->coverAnimator.reset(add_machine(world->create_object("Cover", tv_template), true));
    GameObject* folder = world->create_object("Folder", tv_template);
    tv->folderForLevel.reset(folder);
    tv->spriteRenderer.reset(world->create_object("Picture", tv_template)->add_component<SpriteRenderer>());
    GameObject* run = world->create_object("Run", tv_template);
    run->add_component<Main::SceneController>();
    run->set_active(false);
    tv->levelTemplate.reset(run);
    tv->onFinishOpen.add_listener([this] { ++finish_opened; });
    GameObject* hum = world->create_object("Hum", tv_template);
    hum->add_component<SoundSource>()->set_volume(0);
    auto* fader = hum->add_component<AudioFadeInFadeOut>();
    // Both fades last half a second, so the hum test can place its checks before, within and after
    // them.
    fader->_volumeUp = Curve::linear(0, 0, 0.5f, 1);
    fader->_volumeDown = Curve::linear(0, 1, 0.5f, 0);
    tv->fadeInFadeOutTv.reset(fader);
    tv_template->set_active(false);

    GameObject* h = world->create_object("Host", scene);
    host = h->add_component<MainHelpController>();
    host->helpScreenTemplate.reset(tv_template);
    host->onGameOpen.add_listener([this] { ++opened; });
    host->onGameClose.add_listener([this] { ++closed; });
    world->end_construction();
    world->step();
  }
  // The television made by LoadHelper, not the template. cover(), run() and runs_in_folder() go
  // through it, so it must exist before they are called.
  MainTVHelpController* tv() const { return host->_config.get(); }
  StateMachine* cover() const { return tv()->coverAnimator.get(); }
  GameObject* run() const { return tv()->createLelel.get(); }
  // Passes over children already marked for destruction, since a replaced run can still hang in
  // the folder during the frame that removes it.
  int runs_in_folder() const {
    int n = 0;
    for (auto& c : tv()->folderForLevel->children())
      if (!c->is_destroying() && c->get_component<Main::SceneController>()) ++n;
    return n;
  }

  std::shared_ptr<Sprite> picture;
  std::shared_ptr<scenes::SceneReference> entry;
  GameObject* tv_template = nullptr;
  MainHelpController* host = nullptr;
  int opened = 0, closed = 0, finish_opened = 0;
};

TEST_F(HintScreen, ThreeDeathsThenTheFinishOpenTheCoverOnThePicture) {
  host->LoadHelper();
  ASSERT_TRUE(tv());
  GameObject* screen = host->_screenObject.get();
  EXPECT_EQ(screen->parent(), host->game_object());
  // The screen takes x and y from the camera at (3, 4, -10) but has a depth of its own, -50.
  EXPECT_EQ(screen->position(), (Vec3{3, 4, -50}));
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(tv()->spriteRenderer->sprite, picture);
  EXPECT_FALSE(run());
  // The run starts half a second after the screen opens: there is none right after LoadHelper, and
  // one must be there at 0.55 s.
  world->run_seconds(0.55);
  ASSERT_TRUE(run());
  EXPECT_TRUE(cover()->get_bool("TvOn"));
  EXPECT_EQ(run()->local_position(), (Vec3{0, -0.37f, 0}));
  // Scene 12 lowers the television's -2 by one.
  EXPECT_EQ(run()->get_component<Main::SceneController>()->SpeedScene, -3);

  // Collects the runs by address to prove that a death replaces the run and does not reuse it: the
  // first plus one for each of three deaths makes 4.
  std::set<GameObject*> seen{run()};
  for (int death = 0; death < 3; ++death) {
    tv()->OnMiniGameDeath();
    world->run_seconds(0.45);
    // At 0.45 s the old run is still in place, because the replacement comes only half a second
    // after the death.
    EXPECT_EQ(seen.count(run()), 1u);
    world->run_seconds(0.1);
    seen.insert(run());
    EXPECT_EQ(runs_in_folder(), 1);
  }
  EXPECT_EQ(seen.size(), 4u);

  tv()->OnFinishEvent();
  world->run_seconds(0.45);
  EXPECT_EQ(finish_opened, 0);
  world->run_seconds(0.1);
  EXPECT_EQ(finish_opened, 1);
  EXPECT_TRUE(logged("MINI 1"));
  // Measured from OnFinishEvent, this brings the time to 2.45 s. TvOff must come by 2.55 s, and
  // Open must still be missing at 2.95 s and set by 3.05 s, so the cover opens about half a second
  // after the set goes off.
  world->run_seconds(1.9);
  EXPECT_FALSE(cover()->get_bool("TvOff"));
  world->run_seconds(0.1);
  EXPECT_TRUE(cover()->get_bool("TvOff"));
  world->run_seconds(0.4);
  EXPECT_FALSE(cover()->get_bool("Open"));
  world->run_seconds(0.1);
  EXPECT_TRUE(cover()->get_bool("Open"));
  EXPECT_TRUE(tv()->isOpen);
  EXPECT_FALSE(tv()->folderForLevel->active_self());
}

TEST_F(HintScreen, TheSetHumsWhileOnAndFadesOutWhenItGoesOff) {
  host->LoadHelper();
  ASSERT_TRUE(tv());
  ASSERT_NE(tv()->fadeInFadeOutTv->game_object(), tv_template->find_child("Hum")) << "the copy fades its own sound";
  SoundSource* hum = tv()->fadeInFadeOutTv->game_object()->get_component<SoundSource>();
  world->run_seconds(0.45);
  EXPECT_EQ(hum->get_volume(), 0) << "silent until the set comes on";
  // The hum starts with the set at about 0.5 s, so at 0.75 s the fade is halfway and the volume
  // lies strictly between its ends.
  world->run_seconds(0.3);
  EXPECT_GT(hum->get_volume(), 0);
  EXPECT_LT(hum->get_volume(), 1);
  world->run_seconds(0.5);
  // A curve fade ends on the last frame within its length, one frame short.
  EXPECT_NEAR(hum->get_volume(), 1, 0.15);
  tv()->ExitGame();
  world->run_seconds(0.6);
  // One frame is a tenth of the half-second curve, so a fade that stops a frame early ends near
  // 0.1, which the tolerance of 0.15 allows.
  EXPECT_NEAR(hum->get_volume(), 0, 0.15);
}

TEST_F(HintScreen, AnUnlockedPictureOpensWithoutARun) {
  // Has to be set before LoadHelper. The screen then goes straight to the picture after half a
  // second and logs MINI 2, where a finished run logs MINI 1.
  host->set_IsOpen(true);
  host->LoadHelper();
  world->run_seconds(0.45);
  EXPECT_EQ(finish_opened, 0);
  world->run_seconds(0.1);
  EXPECT_EQ(finish_opened, 1);
  EXPECT_TRUE(logged("MINI 2"));
  EXPECT_TRUE(cover()->get_bool("Open"));
  // Three more seconds go far beyond the half second after which a run would normally start, so a
  // late one would be caught.
  world->run_seconds(3);
  EXPECT_FALSE(run());
  EXPECT_FALSE(cover()->get_bool("TvOn"));
}

TEST_F(HintScreen, ExitClosesTheCoverAndTheHostDestroysTheScreen) {
  host->set_IsOpen(true);
  host->LoadHelper();
  // onCloseGame belongs to the copy that LoadHelper has just made, so it can be wired only now.
  // Without this call the host would not hear of the exit.
  tv()->onCloseGame.add_persistent_call(call(host, "MainHelpController", "CloseGame"));
  world->run_seconds(1);
  tv()->ExitGame();
  EXPECT_TRUE(cover()->get_bool("TvOff"));
  EXPECT_TRUE(cover()->get_bool("Close"));
  // The cover is told to close at once, but the host hears of it about 2 s later: not yet at 1.95
  // s, and by 2.05 s.
  world->run_seconds(1.95);
  EXPECT_EQ(closed, 0);
  world->run_seconds(0.1);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(logged("Close mini game"));
  // Gives the destroyed screen a frame to go, after which the host's reference reads as empty and
  // its child list is bare.
  world->step();
  EXPECT_FALSE(host->_screenObject);
  EXPECT_EQ(host->game_object()->child_count(), 0u);
  // With no screen left a second close does nothing, so closed stays at 1.
  host->CloseGame();
  EXPECT_EQ(closed, 1);

  // The next hint screen is a new television; closed again, it plays again.
  host->set_IsOpen(false);
  host->LoadHelper();
  EXPECT_EQ(opened, 2);
  world->run_seconds(0.6);
  EXPECT_TRUE(run());
}

TEST_F(HintScreen, ExitDuringARebuildLeavesNoRunBehind) {
  host->LoadHelper();
  world->run_seconds(0.6);
  // Death and exit fall in the same frame, while the new run is still half a second away. The exit
  // must also stop that pending rebuild, or a run would appear behind the closed cover.
  tv()->OnMiniGameDeath();
  tv()->ExitGame();
  world->run_seconds(3);
  // onCloseGame is not wired in this test, so the television is still there and its folder can be
  // counted.
  EXPECT_EQ(runs_in_folder(), 0);
  EXPECT_FALSE(run());
}

TEST_F(HintScreen, ATelevisionWokenAgainPlaysOneRun) {
  host->LoadHelper();
  world->run_seconds(0.6);
  host->_screenObject->set_active(false);
  // The screen still exists but is inactive, so this call wakes it and makes no second one. The
  // run from before must give way to the new one, and the opening counts again.
  host->LoadHelper();
  world->run_seconds(0.6);
  world->step();
  EXPECT_EQ(runs_in_folder(), 1);
  EXPECT_EQ(opened, 2);
}

TEST_F(HintScreen, AnIncompleteTemplateShowsNothing) {
  struct Case {
    const char* missing;
    // Nothing is repaired between rows, so the damage adds up and the order matters: from the
    // innermost part outwards, each row must report its own missing part although the earlier ones
    // are still broken.
    std::function<void()> spoil;
  };
  auto* tv = tv_template->get_component<MainTVHelpController>();
  // Fetched before the rows run, because they clear the reference and destroy the television
  // component it is read from.
  GameObject* level = tv->levelTemplate.get();
  const std::vector<Case> cases = {
      {"SceneController", [&] { world->destroy(level->get_component<Main::SceneController>()); }},
      {"levelTemplate", [&] { tv->levelTemplate.reset(); }},
      {"MainTVHelpController", [&] { world->destroy(tv); }},
      {"helpScreenTemplate", [&] { host->helpScreenTemplate.reset(); }},
  };
  for (const Case& c : cases) {
    c.spoil();
    world->step();
    // Drops the messages of earlier rows, so the error found below comes from this call.
    captured.clear();
    host->LoadHelper();
    world->step();
    EXPECT_EQ(opened, 0) << c.missing;
    EXPECT_EQ(host->game_object()->child_count(), 0u) << c.missing;
    EXPECT_TRUE(captured.contains(c.missing, LogType::Error)) << c.missing;
  }
}

TEST_F(HintScreen, HostTakesTheLevelPictureWhenEnabled) {
  auto other = std::make_shared<Sprite>();
  // The host already took a picture during SetUp, so finding the new one shows that it reads the
  // entry again when enabled.
  entry->imageHelp = other;
  int enabled = 0;
  host->onEnable.add_listener([&] { ++enabled; });
  host->game_object()->set_active(false);
  host->game_object()->set_active(true);
  EXPECT_EQ(host->_sprite, other);
  EXPECT_EQ(enabled, 1);
  scenes->_currentSceneReference.reset();
  host->set_enabled(false);
  host->set_enabled(true);
  // Without a scene entry the old picture is cleared and not kept. Toggling just the component has
  // the same effect here as toggling its object above.
  EXPECT_EQ(host->_sprite, nullptr);
}

class HintIcons : public HintScreen {};

TEST_F(HintIcons, FollowTheSceneEntryAtEveryLoad) {
  world->begin_construction();
  auto* group = world->create_object("Group", scene)->add_component<MainHelpGroupController>();
  GameObject* icons = world->create_object("Icons", scene);
  GameObject* button = world->create_object("Button", scene);
  GameObject* icon = world->create_object("ButtonIcon", scene);
  group->iconGroupObject.reset(icons);
  group->gameHelpObject.reset(button);
  group->gameHelpIconObject.reset(icon);
  int unloads = 0;
  group->onUnloadScene.add_listener([&] { ++unloads; });
  world->end_construction();

  struct Case {
    bool has_entry, control_from_scene, main_help, picture;
    // Group and button go off when isMainHelp is false, yet the icon is then left alone: still off
    // in the third row, still on in the last. With main help on, button and icon follow the
    // picture. An entry controlled from the scene, or no entry, changes nothing.
    bool icons, button, icon;  // what shows after the load
  };
  // Each row starts from what the row before left.
  const std::vector<Case> cases = {
      {true, false, true, true, true, true, true},
      {true, false, true, false, true, false, false},
      {true, false, false, true, false, false, false},
      {true, false, true, true, true, true, true},
      {true, true, false, false, true, true, true},
      {false, false, false, false, true, true, true},
      {true, false, false, false, false, false, true},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    auto e = std::make_shared<scenes::SceneReference>();
    e->isControlFromScene = c.control_from_scene;
    e->isMainHelp = c.main_help;
    if (c.picture) e->imageHelp = picture;
    scenes->_currentSceneReference = c.has_entry ? e : nullptr;
    // Raises the scene-loaded report without loading anything, so the objects survive and carry
    // their state into the next row.
    world->report_scene_loaded(*scene);
    EXPECT_EQ(icons->active_self(), c.icons) << i;
    EXPECT_EQ(button->active_self(), c.button) << i;
    EXPECT_EQ(icon->active_self(), c.icon) << i;
  }
  // A separate empty scene is unloaded, since unloading the fixture's own would take the group
  // with it; the event is raised for it all the same.
  Scene& gone = world->create_scene("Gone", 9);
  world->unload_scene(gone);
  EXPECT_EQ(unloads, 1);
}

class Pause : public HintScreen {};

TEST_F(Pause, HoldsTheCharacterAndRoutingAndLetsThemGo) {
  world->begin_construction();
  auto* character = world->create_object("Character", scene)->add_component<CharacterMovement>();
  auto* routing = world->create_object("Routing", scene)->add_component<TouchController>();
  auto* pause = world->create_object("Pause", scene)->add_component<MainHelpEvent>();
  world->end_construction();
  pause->SetPause();
  EXPECT_TRUE(game->IsPause);
  EXPECT_TRUE(character->IsPaused());
  EXPECT_FALSE(routing->enabled());
  pause->SetResume();
  EXPECT_FALSE(game->IsPause);
  EXPECT_FALSE(character->IsPaused());
  EXPECT_TRUE(routing->enabled());

  // Without routing nothing is paused, and a resume lifts any pause.
  world->destroy(routing->game_object());
  // Completes the destruction first, so that SetPause finds no TouchController, warns and leaves
  // both game and character running.
  world->step();
  pause->SetPause();
  EXPECT_FALSE(game->IsPause);
  EXPECT_FALSE(character->IsPaused());
  EXPECT_TRUE(captured.contains("TouchController", LogType::Warning));
  game->IsPause = true;
  pause->SetResume();
  EXPECT_FALSE(game->IsPause);
}

class SoundArea : public HintScreen {};

TEST_F(SoundArea, RunObjectsFadeInsideTheScreenOnly) {
  world->begin_construction();
  GameObject* television = world->create_object("Set", scene);
  television->add_component<MainTVHelpController>();
  GameObject* area = world->create_object("Area", television);
  area->set_position({0, 0, 0});
  add_box(area, {2, 2}, true);
  auto* control = area->add_component<MainHelpSoundColliderControl>();
  control->_volumeUp = Curve::linear(0, 0, 1, 1);
  control->_volumeDown = Curve::linear(0, 1, 1, 0);
  auto make = [&](const char* name, GameObject* parent, const char* tag, float volume) {
    GameObject* o = world->create_object(name, parent);
    // Objects start at x = 5, clear of the area around the origin, so moving them to 0 counts as
    // entering and moving them back as leaving.
    o->set_position({5, 0, 0});
    o->set_tag(tag);
    o->add_component<SoundSource>()->set_volume(volume);
    add_box(o, {1, 1}, false);
    return o;
  };
  // The first object meets all the conditions for a fade. Each of the next three differs from it
  // in one point: already audible, without the tag, or outside the television.
  GameObject* saw = make("Saw", television, "Respawn", 0);
  GameObject* loud = make("Loud", television, "Respawn", 0.5f);
  GameObject* plain = make("Plain", television, "Untagged", 0);
  GameObject* outside = make("Outside", nullptr, "Respawn", 0);
  world->end_construction();
  world->step();

  auto volume = [](GameObject* o) { return o->get_component<SoundSource>()->get_volume(); };
  for (GameObject* o : {saw, loud, plain, outside}) o->set_position({0, 0, 0});
  world->run_seconds(1.1);
  // A curve fade ends on the last frame within its length, one frame short.
  EXPECT_NEAR(volume(saw), 1, 0.1) << "a silent run object fades in inside the area";
  EXPECT_FLOAT_EQ(volume(loud), 0.5f) << "one already heard is left as it is";
  EXPECT_EQ(volume(plain), 0) << "untagged";
  EXPECT_EQ(volume(outside), 0) << "not of this television";
  for (GameObject* o : {saw, loud, plain, outside}) o->set_position({5, 0, 0});
  world->run_seconds(1.1);
  EXPECT_NEAR(volume(saw), 0, 0.1) << "leaving the area fades out";
  // This one was not faded in, but leaving the area still fades it out, so the rule about sounds
  // already heard applies to entering alone.
  EXPECT_NEAR(volume(loud), 0, 0.1);

  control->set_IsExit(true);
  // The fade out may have stopped one frame short of silence, so the volume is put to exactly 0
  // for the strict comparison below.
  saw->get_component<SoundSource>()->set_volume(0);
  saw->set_position({0, 0, 0});
  world->run_seconds(0.5);
  EXPECT_EQ(volume(saw), 0) << "no fades once the player has left";
}

}  // namespace
