// The switches, mixer levels, routing, shared fades and the small sound
// components, on the null output frame by frame.
#include <gtest/gtest.h>

#include "audio/audio_utils.h"
#include "audio/fades.h"
#include "audio/music_theme.h"
#include "audio/sound_control.h"
#include "audio/sound_players.h"
#include "audio_fixture.h"
#include "contracts/audio_control.h"
#include "platform/anim/state_machine.h"
#include "platform/audio/audio.h"
#include "platform/store/settings.h"

using namespace lantern;
using audiotest::clip;

namespace {

// A mixer with one exposed level, "Volume", at 0 dB. The fades under test move that level, and
// level() reads it back.
std::shared_ptr<Mixer> mixer(const std::string& name) {
  auto m = std::make_shared<Mixer>();
  m->set_name(name);
  m->exposed = {{"Volume", "", 0}};
  return m;
}

float level(const std::shared_ptr<Mixer>& m) {
  // If the mixer does not fill in a value, 1000 stays, which matches no level these tests expect.
  float v = 1000;
  m->get_float("Volume", v);
  return v;
}

// Fixture with one control wired to three separate mixers. What the control raises lands in
// `raised` in order, so a test can compare both the events and their sequence.
class Control : public audiotest::AudioWorldTest {
 protected:
  SoundMusicAudioControl* make_control() {
    auto* o = w.create_object("Audio");
    auto* c = o->add_component<SoundMusicAudioControl>();
    c->themsMixer = thems;
    c->mainMixer = main;
    c->gameMixer = game;
    // The listeners are attached before the test steps the world, because the control raises its
    // events when it starts. Each lambda keeps its own copy of the event's name.
    for (auto [event, name] : {std::pair{&c->onMusicOn, "music on"},
                               {&c->onMusicOff, "music off"},
                               {&c->onSoundOn, "sound on"},
                               {&c->onSoundOff, "sound off"}})
      event->add_listener([this, n = std::string(name)] { raised.push_back(n); });
    return c;
  }
  std::shared_ptr<Mixer> thems = mixer("Thems"), main = mixer("Main"), game = mixer("Game");
  std::vector<std::string> raised;
};

}  // namespace

TEST_F(Control, SwitchesAtStartFollowTheStoredValuesAndAreWrittenBack) {
  struct Case {
    const char* what;
    // An empty optional leaves the key out of the store, which is different from storing 0.
    std::optional<int> music, sound;
    const char* music_text;  // a stored text instead of a number
    bool is_music, is_sound;
    std::vector<std::string> raised;
  };
  // A missing key counts as on. Of the stored values only 1 does: 2 and the text "on" both read as
  // off. Whatever was found, the store afterwards holds a plain 1 or 0, so a stored 2 becomes 0.
  const Case cases[] = {
      {"empty store", {}, {}, nullptr, true, true, {"music on", "sound on"}},
      {"both on", 1, 1, nullptr, true, true, {"music on", "sound on"}},
      {"music off", 0, 1, nullptr, false, true, {"music off", "sound on"}},
      {"sound off", 1, 0, nullptr, true, false, {"music on", "sound off"}},
      {"another number", 2, 1, nullptr, false, true, {"music off", "sound on"}},
      {"not a number", {}, 1, "on", false, true, {"music off", "sound on"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Settings& store = w.settings();
    // The rows share one world and one store, so each begins by clearing what the row before wrote
    // back.
    store.delete_all();
    if (c.music) store.set_int("Music", *c.music);
    if (c.music_text) store.set_string("Music", c.music_text);
    if (c.sound) store.set_int("Sound", *c.sound);
    raised.clear();
    SoundMusicAudioControl* control = make_control();
    w.step();
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(SoundMusicAudioControl::isMusic(), c.is_music);
    EXPECT_EQ(SoundMusicAudioControl::isSound(), c.is_sound);
    EXPECT_EQ(w.get<AudioControl>().IsMusic(), c.is_music) << "the contract reads the same switches";
    EXPECT_EQ(w.get<AudioControl>().IsSound(), c.is_sound);
    EXPECT_EQ(store.get_int("Music", -1), c.is_music ? 1 : 0);
    EXPECT_EQ(store.get_int("Sound", -1), c.is_sound ? 1 : 0);
    // The control goes before the next row makes its own; the step lets the destruction take
    // effect.
    w.destroy(control->game_object());
    w.step();
  }
}

TEST_F(Control, ALevelChangeFadesTheMixerOverASecondAndTheLaterCallWins) {
  SoundMusicAudioControl* c = make_control();
  w.step();
  c->MixerOff(main);
  run(0.5);
  // The change runs evenly in decibels from 0 to -80, so half a second in it is near -40. The
  // tolerance of 1 dB covers where the frames happen to fall.
  EXPECT_NEAR(level(main), -40, 1.0);
  run(0.6);
  EXPECT_FLOAT_EQ(level(main), -80);

  c->MixerHalf(game);
  run(0.1);
  c->MixerOn(game);  // replaces the change still running on that mixer
  // Long enough for both changes to have ended, so a first change that was still alive would also
  // have had its say on the final level.
  run(1.2);
  EXPECT_FLOAT_EQ(level(game), 4);
  EXPECT_FLOAT_EQ(level(thems), 0) << "other mixers are untouched";
}

TEST_F(Control, DuckingHappensOnlyWhileItsSwitchIsOn) {
  // The switches are stored before the control is made, since it reads them at its start.
  w.settings().set_int("Sound", 0);
  w.settings().set_int("Music", 1);
  SoundMusicAudioControl* c = make_control();
  w.step();
  // The scene call depends on the sound switch and moves the main mixer; the theme call depends on
  // the music switch and moves the other. With sound off and music on, just the second has an
  // effect.
  c->MixerSceneHalfDown();
  c->MixerThemsHalfDown();
  run(1.2);
  EXPECT_FLOAT_EQ(level(main), 0) << "sound is off: the scene mixer stays";
  EXPECT_FLOAT_EQ(level(thems), -8);
  c->MixerThemsNormal();
  run(1.2);
  // Normal for the theme mixer is 4 dB, not the 0 dB it began with.
  EXPECT_FLOAT_EQ(level(thems), 4);

  logs.clear();
  // A null mixer gives a warning and no fade. The log was cleared first so that the message must
  // come from this call.
  c->MixerOn(nullptr);
  EXPECT_TRUE(logs.contains("no mixer", LogType::Warning));
}

TEST_F(Control, LoadedScenesAreRoutedIntoTheMainGroupExceptBuildIndexZero) {
  SoundSource* music = speaker("Music");
  auto* theme = music->game_object()->add_component<MainMusicTheme>();
  auto sounds = std::make_shared<Mixer>();
  sounds->set_name("Sounds");
  sounds->groups = {{"Scene", "", 0}};
  // The theme component names the mixer and group that scene sources are sent to, so it is filled
  // in before the control starts.
  theme->mainMixer.mixer = sounds;
  theme->mainMixer.group = "Scene";
  make_control();
  w.step();

  for (int index : {3, 0}) {
    SCOPED_TRACE(index);
    Scene& scene = w.create_scene("Level" + std::to_string(index), index);
    GameObject* root = w.create_object("Root", &scene);
    GameObject* hidden = w.create_object("Hidden", root);
    auto* near = root->add_component<SoundSource>();
    auto* far = hidden->add_component<SoundSource>();
    // The child is switched off before the load is reported, so the routing has to find sources on
    // inactive objects as well.
    hidden->set_active(false);
    w.report_scene_loaded(scene);
    const bool routed = index != 0;
    // Compares group pointers, so the source must be on this very group. For index 0 the same
    // comparison has to be false: those sources keep the output they had.
    EXPECT_EQ(near->output_group() == sounds->find_group("Scene"), routed);
    EXPECT_EQ(far->output_group() == sounds->find_group("Scene"), routed) << "inactive objects count too";
  }
}

// ---- the shared fades -------------------------------------------------------

TEST_F(Control, LinearFadesEndExactlyOnTheTargetAndSkipInactiveOwners) {
  SoundSource* s = speaker("Fading", 0.2f);
  Component* owner = s;
  struct Case {
    float from, to, duration;
    double after;
    float expect;
  };
  // The fourth number is how long to run before looking. Halfway through 0 to 1 gives 0.5; 1.1 s
  // into a one-second fade rests on 0.3. A duration of 0 or -1 does not divide or wait: the target
  // is there within 0.02 s.
  for (const Case c : {Case{0, 1, 1, 0.5, 0.5f}, Case{1, 0.3f, 1, 1.1, 0.3f}, Case{0.2f, 0.9f, 0, 0.02, 0.9f},
                       Case{0.2f, 0.9f, -1, 0.02, 0.9f}}) {
    owner->start_routine(AudioUtils::SetVolume(c.from, c.to, c.duration, s, owner));
    run(c.after);
    // In a one-second fade from 0 to 1, 0.021 is about 0.02 s of movement, enough for a frame's
    // difference.
    EXPECT_NEAR(s->get_volume(), c.expect, 0.021f) << c.from << " -> " << c.to << " over " << c.duration;
  }
  s->set_volume(0.6f);
  // The owner is inactive just while the routine starts and is active again before a frame runs. A
  // fade that merely waited would go on and pull the volume away from 0.6; it has to end for good
  // instead.
  s->game_object()->set_active(false);
  owner->start_routine(AudioUtils::SetVolume(0, 1, 1, s, owner));
  s->game_object()->set_active(true);
  run(0.5);
  EXPECT_FLOAT_EQ(s->get_volume(), 0.6f) << "an inactive owner ends the fade at once";
}

TEST_F(Control, CurveFadesReadNegativeValuesAsSilenceAndDriveTheTelevisionFader) {
  SoundSource* tv = speaker("Television", 0.5f);
  auto* fader = tv->game_object()->add_component<AudioFadeInFadeOut>();
  fader->_volumeUp = Curve::linear(0, 0, 1, 1);
  // Runs from 0.5 down to -0.5 in one second. After 0.75 s the curve stands at -0.25, which must
  // be heard as 0 and not reach the source as a negative volume.
  fader->_volumeDown = Curve::linear(0, 0.5f, 1, -0.5f);
  w.step();
  fader->FadeIn();
  run(0.5);
  EXPECT_NEAR(tv->get_volume(), 0.5f, 0.03f);
  run(0.6);
  EXPECT_NEAR(tv->get_volume(), 1.0f, 0.03f);
  fader->FadeOut();
  run(0.75);
  EXPECT_FLOAT_EQ(tv->get_volume(), 0) << "below 0 reads 0";

  // A curve through the contract, owned by any component.
  w.get<AudioControl>().SetVolume(Curve::linear(0, 0.2f, 0.5f, 0.7f), tv, fader);
  // The curve ends at 0.5 s, so by 0.6 s the volume rests on its last value, 0.7.
  run(0.6);
  EXPECT_NEAR(tv->get_volume(), 0.7f, 0.03f);
}

TEST_F(Control, TheGlobalFadeStartsFromItsOwnSilenceAndStaysWithinRange) {
  AudioSystem& audio = AudioSystem::of(w);
  auto* global = w.create_object("Global")->add_component<GlobalAudioFadeInFadeOut>();
  w.step();
  global->MuteGlobalAudio();
  EXPECT_FLOAT_EQ(audio.master_volume(), 0);
  // Two seconds from silence: 0.5 after one second, and full after 2.04 s, a little past the end
  // so the last frame is counted.
  global->FadeIn(2);
  run(1.0);
  EXPECT_NEAR(audio.master_volume(), 0.5f, 0.02f);
  run(1.04);
  EXPECT_FLOAT_EQ(audio.master_volume(), 1);
  EXPECT_FLOAT_EQ(global->current_volume(), 1);
  // With a duration of zero or less the volume is set inside the call; no frame is run between the
  // call and the check.
  for (float instant : {0.0f, -3.0f}) {
    global->FadeOut(instant);
    EXPECT_FLOAT_EQ(audio.master_volume(), 0) << instant;
    global->FadeIn(instant);
    EXPECT_FLOAT_EQ(audio.master_volume(), 1) << instant;
  }
  global->FadeOut(1);
  run(0.5);
  // The fade-out has brought the volume to about 0.5. Starting again from 0 would leave it near
  // 0.1 after the next tenth of a second, which the check below would catch.
  global->FadeIn(1);  // turns round from where the fade-out got to
  run(0.1);
  EXPECT_GT(audio.master_volume(), 0.5f);
  EXPECT_LE(audio.master_volume(), 1.0f);
}

TEST_F(Control, FadeComponentsOnTheirOwnSource) {
  SoundSource* a = speaker("OnAwake", 0.0f);
  a->clip = clip("A", 10);
  auto* on_awake = a->game_object()->add_component<AudioFadeInOnAwake>();
  // The settings of the components are filled in after they are added but before the first frame,
  // in time for the fades that begin by themselves.
  on_awake->targetVolume = 0.8f;
  on_awake->duration = 1;
  SoundSource* b = speaker("FromSource", 0.6f);
  auto* from = b->game_object()->add_component<AudioFadeInOutFromSource>();
  from->playOnStart = true;
  from->isFadeIn = false;
  from->duration = 1;
  SoundSource* c = speaker("Auto", 0);
  c->clip = clip("C", 10);
  auto* autofade = c->game_object()->add_component<AudioAutoFadeIn>();
  autofade->_volumeUp = Curve::linear(0, 0, 0.5f, 0.9f);
  // Halfway through their one-second fades, the first source is at half of 0.8 and the second has
  // fallen from 0.6 to 0.3. The curve fade has not been asked for yet.
  run(0.5);
  EXPECT_NEAR(a->get_volume(), 0.4f, 0.03f);
  EXPECT_NEAR(b->get_volume(), 0.3f, 0.03f);
  autofade->FadeInAndPlay();
  EXPECT_TRUE(c->is_playing());
  // The curve takes 0.5 s from the call, so 0.6 s is past its end; the other two fades are now 1.1
  // s old.
  run(0.6);
  EXPECT_FLOAT_EQ(a->get_volume(), 0.8f);
  EXPECT_FLOAT_EQ(b->get_volume(), 0);
  EXPECT_NEAR(c->get_volume(), 0.9f, 0.04f);
  // The volume is 0 at this point, so the level to return to must have been remembered, not read
  // from the source now.
  from->FadeIn();
  run(1.1);
  EXPECT_FLOAT_EQ(b->get_volume(), 0.6f) << "back to the level the source had at creation";
}

// ---- small sound components -------------------------------------------------

TEST_F(Control, AudioPlayAddsARoutedSourceAndPlays) {
  SoundSource* music = speaker("Music");
  auto* theme = music->game_object()->add_component<MainMusicTheme>();
  // The theme is there before the player is added, because the new source takes its output from
  // it. With no group named, that is the mixer's master group.
  theme->mainMixer.mixer = main;
  auto* player = w.create_object("Button")->add_component<AudioPlay>();
  // The source exists as soon as the component is added, without a step.
  SoundSource* made = player->_AudioSource.get();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->output_group(), &main->master());
  EXPECT_FALSE(made->playOnAwake);
  player->Play(clip("Click", 0.3f));
  EXPECT_TRUE(made->is_playing());
  EXPECT_EQ(made->get_clip()->name(), "Click");
  // Longer than the 0.3 s clip, so the source has finished and the next Play has to start it anew.
  run(0.4);
  player->Play(nullptr);  // the current clip again
  EXPECT_TRUE(made->is_playing());
  EXPECT_EQ(made->get_clip()->name(), "Click");
}

TEST_F(Control, PlayFromASecondAndTheSilencedEnemy) {
  SoundSource* s = speaker("FromSecond");
  s->clip = clip("Long", 10);
  auto* from = s->game_object()->add_component<PlayAudioFromSecond>();
  from->fromTimePlay = 4;
  from->playOnStart = true;
  SoundSource* enemy = speaker("Enemy", 0.7f);
  enemy->game_object()->add_component<AudioEnemyControl>();
  // This object has no sound source on purpose: the component must report that by name in the log
  // and let the world go on.
  w.create_object("Mute")->add_component<AudioEnemyControl>();
  w.step();
  EXPECT_TRUE(s->is_playing());
  // The clip starts at 4 s; the tolerance allows for the frame that has just run.
  EXPECT_NEAR(s->time(), 4.0f, 0.03f);
  EXPECT_FLOAT_EQ(enemy->get_volume(), 0);
  EXPECT_TRUE(logs.contains("Component of type SoundSource is missing on the object Mute.", LogType::Error));
}

TEST_F(Control, TheIniterReEnablesOnlyWhatItDisabled) {
  Scene& level = w.create_scene("Level", 4);
  // Makes a source in the level with its own clip, switched on or off as a designer would have
  // left it.
  auto add = [&](const char* name, bool enabled) {
    auto* s = w.create_object(name, &level)->add_component<SoundSource>();
    s->clip = clip(name, 10);
    s->set_enabled(enabled);
    return s;
  };
  SoundSource* on = add("On", true);
  SoundSource* off = add("Off", false);
  SoundSource* music = speaker("Music");  // another scene: left alone
  music->clip = clip("Theme", 30);
  music->play();
  auto* initer = w.create_object("Initer", &level)->add_component<AudioIniter>();
  // The sources of this scene are held back for three frames. One step shows them disabled; the
  // 0.1 s after that takes the world past the wait.
  initer->_initFrames = 3;
  w.step();
  EXPECT_FALSE(on->enabled());
  EXPECT_TRUE(music->is_playing());
  run(0.1);
  EXPECT_TRUE(on->enabled());
  EXPECT_TRUE(on->is_playing()) << "play on awake, as the designer set it";
  EXPECT_FALSE(off->enabled()) << "a source the designer left off stays off";
}

TEST_F(Control, AnAnimationStateSoundsAsLongAsItRunsOnEachMachine) {
  // One behaviour object serves both machines, since they share the animation set. What it keeps
  // per run must therefore be held by machine, or one stove would take over or stop the other's
  // sound.
  auto burning = std::make_shared<AnimAudioControl>();
  burning->audioClip = clip("Fire", 1);
  burning->volume = 0.4f;
  auto set = std::make_shared<AnimationSet>();
  set->set_name("Stove");
  AnimState idle;
  idle.name = "Idle";
  idle.loop = true;
  AnimState burn;
  burn.name = "Burn";
  burn.loop = true;
  burn.behaviours.push_back(burning);
  set->states = {idle, burn};
  set->defaultState = "Idle";
  auto* one = w.create_object("StoveA")->add_component<StateMachine>();
  auto* two = w.create_object("StoveB")->add_component<StateMachine>();
  one->set_animation_set(set);
  two->set_animation_set(set);
  w.step();
  one->play("Burn");
  two->play("Burn");
  run(0.1);
  SoundSource* a = burning->source_for(*one);
  SoundSource* b = burning->source_for(*two);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b) << "each machine keeps its own source";
  EXPECT_EQ(a->game_object(), one->game_object());
  EXPECT_TRUE(a->loop);
  EXPECT_FLOAT_EQ(a->get_volume(), 0.4f);
  // The clip lasts 1 s and 1.6 s have passed since the state began, so a sound that did not loop
  // would be over.
  run(1.5);
  EXPECT_TRUE(a->is_playing()) << "it loops while the state runs";
  // Leaving the state on one machine removes that machine's source. The other is still in its own
  // state and must keep sounding.
  one->play("Idle");
  run(0.1);
  EXPECT_EQ(burning->source_for(*one), nullptr);
  EXPECT_EQ(one->game_object()->get_component<SoundSource>(), nullptr) << "the source is removed";
  EXPECT_TRUE(b->is_playing());
}
