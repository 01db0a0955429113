/*
 * Plays timelines on a TimelinePlayer and checks when signals come, what tracks do to bound
 * objects and what is left after playback. beats() supplies the common asset and hooks listeners
 * to the director's receiver; listen stores each signal with the game time, and stops counts the
 * player's stopped event. Bindings are keyed by track name and set before play, because playback
 * already begins inside play, where a marker at 0 is raised. After that the World moves time on,
 * except where a test calls advance for one long update.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../support/log_capture.h"
#include "platform/anim/state_machine.h"
#include "platform/anim/timeline.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/world.h"

using namespace lantern;
using lantern::testing::LogCapture;

namespace {

TimelineTrack signal_track(std::string name, std::vector<SignalMarker> markers) {
  TimelineTrack t;
  t.name = std::move(name);
  t.kind = TrackKind::Signal;
  t.signals = std::move(markers);
  return t;
}

SignalMarker marker(float time, std::string signal, bool once = false, bool retro = false) {
  SignalMarker m;
  m.time = time;
  m.signal = std::move(signal);
  m.emitOnce = once;
  m.retroactive = retro;
  return m;
}

TrackClip clip_at(float start, float duration, std::string state = {}) {
  TrackClip c;
  c.start = start;
  c.duration = duration;
  c.state = std::move(state);
  return c;
}

std::shared_ptr<Timeline> activation(std::string track, TrackClip clip) {
  auto t = std::make_shared<Timeline>();
  t->duration = 1;
  TimelineTrack act;
  act.name = std::move(track);
  act.kind = TrackKind::Activation;
  act.clips = {clip};
  t->tracks = {act};
  return t;
}

struct TimelineFixture : ::testing::Test {
  World world;
  GameObject* director = world.create_object("Director");
  TimelinePlayer* player = director->add_component<TimelinePlayer>();
  SignalReceiver* receiver = director->add_component<SignalReceiver>();
  std::vector<std::pair<std::string, double>> heard;  // signal, game time
  int stops = 0;

  void SetUp() override {
    player->stopped.add_listener([this] { ++stops; });
  }
  // The world goes last and stops the player; nobody listens by then.
  void TearDown() override {
    // Members are destroyed in reverse order, so heard and stops are gone before world. A callback
    // raised while the world goes down would write to dead members.
    player->stopped.remove_all_listeners();
    receiver->reactions.clear();
  }
  void listen(SignalReceiver* r, const std::string& signal) {
    // signal is copied into the lambda because the reference need not outlive this call. The time
    // stored is game time, which runs on while the player is paused.
    r->add_reaction(signal).add_listener([this, signal] { heard.emplace_back(signal, world.time().time()); });
  }
  // A 1 s timeline with signals at 0, 0.5 and 1.
  std::shared_ptr<Timeline> beats() {
    auto t = std::make_shared<Timeline>();
    t->set_name("Beats");
    t->duration = 1;
    // No test binds "Signals", and its markers still reach the director's own receiver.
    t->tracks = {signal_track("Signals", {marker(0, "start"), marker(0.5f, "half"), marker(1, "end")})};
    // Each call adds listeners again, so call beats once per test or signals are counted twice.
    // "first" has no marker here; the loop test adds one.
    for (const char* s : {"start", "half", "end", "first"}) listen(receiver, s);
    return t;
  }
  int count(const std::string& s) const {
    return static_cast<int>(std::count_if(heard.begin(), heard.end(), [&](auto& h) { return h.first == s; }));
  }
};

}  // namespace

TEST_F(TimelineFixture, SignalsComeAtTheirTimesAndNoneWrapStops) {
  player->play(beats());
  EXPECT_TRUE(player->is_playing());
  ASSERT_EQ(heard.size(), 1u) << "a marker at 0 is raised when playback starts";
  world.run_seconds(2);
  ASSERT_EQ(heard.size(), 3u);
  EXPECT_EQ(heard[1].first, "half");
  // A marker is raised in the frame that passes it, so it may come up to one frame, 1/60 s, late.
  EXPECT_NEAR(heard[1].second, 0.5, 1.0 / 60 + 1e-6);
  EXPECT_EQ(heard[2].first, "end");
  EXPECT_NEAR(heard[2].second, 1.0, 1.0 / 60 + 1e-6);
  EXPECT_EQ(player->state(), PlayState::Stopped);
  EXPECT_EQ(stops, 1);
  EXPECT_DOUBLE_EQ(player->time(), 0);
}

TEST_F(TimelineFixture, LoopRaisesEveryPassAndOnceMarkersOnce) {
  auto t = beats();
  t->tracks[0].signals.push_back(marker(0.25f, "first", true));
  player->set_wrap_mode(WrapMode::Loop);
  player->play(t);
  // 2.6 s covers starts at 0, 1 and 2, middles at 0.5, 1.5 and 2.5, and ends at 1 and 2.
  world.run_seconds(2.6);
  EXPECT_TRUE(player->is_playing());
  EXPECT_EQ(count("start"), 3);
  EXPECT_EQ(count("half"), 3);
  EXPECT_EQ(count("end"), 2);
  EXPECT_EQ(count("first"), 1);
  EXPECT_NEAR(player->time(), 0.6, 0.02);
  EXPECT_EQ(stops, 0);

  // A frame longer than a pass still raises each pass's markers.
  heard.clear();
  // From 0.6 this runs to 2.6 in one update, past 1.5 and 2.5 for "half" and past 1 and 2 for
  // "end".
  player->advance(2.0);
  EXPECT_EQ(count("half"), 2);
  EXPECT_EQ(count("end"), 2);
}

TEST_F(TimelineFixture, HoldStaysPlayingAtTheEnd) {
  player->set_wrap_mode(WrapMode::Hold);
  player->play(beats());
  world.run_seconds(3);
  EXPECT_TRUE(player->is_playing());
  EXPECT_DOUBLE_EQ(player->time(), 1);
  EXPECT_EQ(count("end"), 1);
  EXPECT_EQ(stops, 0);
  player->stop();
  EXPECT_EQ(stops, 1);
  player->stop();
  EXPECT_EQ(stops, 1) << "stopping a stopped player raises nothing";
}

TEST_F(TimelineFixture, PauseHoldsTimeAndResumeGoesOn) {
  player->play(beats());
  world.run_seconds(0.3);
  player->pause();
  EXPECT_EQ(player->state(), PlayState::Paused);
  EXPECT_FALSE(player->is_playing());
  const double at = player->time();
  world.run_seconds(1);
  EXPECT_DOUBLE_EQ(player->time(), at);
  EXPECT_EQ(count("half"), 0);
  player->resume();
  world.run_seconds(0.25);
  EXPECT_EQ(count("half"), 1);
  // 0.3 s played, 1 s paused and 0.2 s more up to the marker make 1.5 s of game time.
  EXPECT_NEAR(heard.back().second, 1.5, 0.02) << "the half-way marker comes 0.5 s of playing time in";
  player->play();  // paused or playing: play from a pause goes on, from playing starts over
  EXPECT_EQ(count("start"), 2);
  world.run_seconds(1.1);
  EXPECT_EQ(stops, 1) << "starting over is no stop";
}

TEST_F(TimelineFixture, AdvancesWithScaledGameTime) {
  player->play(beats());
  // At this scale 0.25 s of game time takes 0.5 s of real time, so the two checks below tell which
  // clock the player follows.
  world.time().set_time_scale(0.5f);
  world.run_seconds(0.25);  // scaled seconds
  EXPECT_NEAR(player->time(), 0.25, 0.02);
  EXPECT_NEAR(world.time().unscaled_time(), 0.5, 0.03);
  world.time().set_time_scale(0);
  world.run_seconds(1);  // real seconds while game time stands
  EXPECT_NEAR(player->time(), 0.25, 0.02);
}

TEST_F(TimelineFixture, SignalsReachTheBoundObject) {
  GameObject* lamp = world.create_object("Lamp");
  auto* lamp_receiver = lamp->add_component<SignalReceiver>();
  PersistentCall call;  // designer wiring: SetActive(false) on the lamp
  call.target.reset(lamp);
  call.component = "GameObject";
  call.operation = "SetActive";
  call.argument = Argument::of(false);
  lamp_receiver->add_reaction("off").add_persistent_call(call);

  auto t = std::make_shared<Timeline>();
  t->duration = 1;
  t->tracks = {signal_track("LampSignals", {marker(0.4f, "off")})};
  // Sends the track's signals to the lamp's receiver; the director's own receiver has no reaction
  // to "off".
  player->set_binding("LampSignals", lamp);
  EXPECT_EQ(player->binding("LampSignals"), lamp);
  player->play(t);
  world.run_seconds(0.5);
  EXPECT_FALSE(lamp->active_self());
}

TEST_F(TimelineFixture, RetroactiveMarkersCountWhenStartingLate) {
  auto t = beats();
  t->tracks[0].signals[1].retroactive = true;  // "half"
  // Starts past both "start" and "half". Being retroactive, "half" is raised anyway, inside play,
  // while "start" is dropped.
  player->initialTime = 0.75f;
  player->play(t);
  EXPECT_EQ(count("half"), 1);
  EXPECT_EQ(count("start"), 0);
  world.run_seconds(0.5);
  EXPECT_EQ(count("end"), 1);
}

TEST_F(TimelineFixture, ActivationTrackAndRevertOnStop) {
  GameObject* ghost = world.create_object("Ghost");
  ghost->set_active(false);
  auto t = activation("Ghost", clip_at(0.2f, 0.4f));
  player->set_binding("Ghost", ghost);
  player->play(t);
  world.run_seconds(0.1);
  EXPECT_FALSE(ghost->active_self());
  world.run_seconds(0.2);
  EXPECT_TRUE(ghost->active_self());
  // Playback is now at 0.4, inside the clip, which runs from 0.2 to 0.6. The ghost is still on
  // here, so the check after stop shows that stopping turned it off.
  world.run_seconds(0.1);
  player->stop();
  EXPECT_FALSE(ghost->active_self()) << "revert restores the state before playback";

  // play without an argument reuses the same shared timeline, so this edit applies. When playback
  // ends at 1 s no clip covers the ghost, and its active state comes from this setting.
  t->tracks[0].postPlayback = PostPlayback::Active;
  player->play();
  world.run_seconds(2);
  EXPECT_TRUE(ghost->active_self());
  EXPECT_EQ(stops, 2);
}

TEST_F(TimelineFixture, AnimationTrackPlaysStatesAndKeysValues) {
  GameObject* hero = world.create_object("Hero");
  auto* sm = hero->add_component<StateMachine>();
  auto set = std::make_shared<AnimationSet>();
  AnimState idle, wave;
  idle.name = "Idle";
  idle.loop = true;
  wave.name = "Wave";
  set->states = {idle, wave};
  sm->set_animation_set(set);

  auto t = std::make_shared<Timeline>();
  TimelineTrack anim;
  anim.name = "Hero";
  anim.kind = TrackKind::Animation;
  anim.clips = {clip_at(0.5f, 0.5f, "Wave")};
  PropertyTrack slide;
  slide.component = "Transform";
  slide.property = "localPosition.x";
  slide.curve = Curve::linear(0, 0, 1, 4);
  anim.curves = {slide};
  t->tracks = {anim};
  // duration is not set, so the length comes from the clip's end, 0.5 + 0.5, and the curve's last
  // key at 1.
  EXPECT_FLOAT_EQ(t->length(), 1) << "length from the clips and curves";
  player->set_binding("Hero", hero);
  player->play(t);
  world.run_seconds(0.45);
  EXPECT_EQ(sm->current_state_name(), "Idle");
  EXPECT_NEAR(hero->local_position().x, 1.8, 0.1);
  world.run_seconds(0.1);
  EXPECT_EQ(sm->current_state_name(), "Wave");
  world.run_seconds(1);
  EXPECT_FALSE(player->is_playing());
  EXPECT_FLOAT_EQ(hero->local_position().x, 0) << "keyed values revert when playback stops";
}

TEST_F(TimelineFixture, AudioTrackPlaysOnTheBoundSourceAndPausesWithIt) {
  GameObject* radio = world.create_object("Radio");
  auto* source = radio->add_component<SoundSource>();
  auto song = std::make_shared<SoundClip>();
  song->length = 5;
  auto t = std::make_shared<Timeline>();
  t->duration = 2;
  TimelineTrack music;
  music.name = "Radio";
  music.kind = TrackKind::Audio;
  TrackClip c = clip_at(0.5f, 1);
  c.sound = song;
  // Playback starts 2 s into the sound: at 0.6 s on the timeline, 0.1 s into the clip, the source
  // stands at 2.1.
  c.clipIn = 2;
  music.clips = {c};
  t->tracks = {music};
  player->set_binding("Radio", radio);
  player->play(t);
  world.run_seconds(0.6);
  EXPECT_TRUE(source->is_playing());
  EXPECT_EQ(source->get_clip(), song);
  EXPECT_NEAR(source->time(), 2.1, 0.05);
  player->pause();
  EXPECT_FALSE(source->is_playing());
  player->resume();
  EXPECT_TRUE(source->is_playing());
  // 1.6 s is past the clip's end at 1.5, though the timeline lasts 2 s and the sound 5 s.
  world.run_seconds(1);
  EXPECT_FALSE(source->is_playing()) << "the sound ends with its clip";
}

TEST_F(TimelineFixture, AReactionMayStopOrReplacePlayback) {
  auto t = beats();
  // Stops the player from inside its own signal dispatch; the marker at 1 must then stay silent.
  receiver->add_reaction("half").add_listener([this] { player->stop(); });
  player->play(t);
  world.run_seconds(1);
  EXPECT_EQ(count("end"), 0);
  EXPECT_EQ(stops, 1);

  LogCapture logs;
  player->set_asset(nullptr);
  player->play();
  EXPECT_TRUE(logs.contains("nothing to play", LogType::Warning));
}

TEST_F(TimelineFixture, UnboundTracksAreLoggedOnce) {
  LogCapture logs;
  player->play(activation("Nobody", clip_at(0, 1)));
  world.run_seconds(0.5);
  // Counts the entries, because a warning repeated on every frame would also satisfy a plain
  // search.
  EXPECT_EQ(std::count_if(logs.lines().begin(), logs.lines().end(),
                          [](auto& l) { return l.type != LogType::Info && l.text.find("'Nobody' is not bound") != std::string::npos; }),
            1);
}

TEST_F(TimelineFixture, LoopSwitchedToNoneEndsAtTheEndOfThePass) {
  player->set_wrap_mode(WrapMode::Loop);
  player->play(beats());
  // This is 0.3 into pass two; 0.6 more reaches 0.9, and the last 0.2 crosses its end and raises
  // the second "end".
  world.run_seconds(1.3);
  player->set_wrap_mode(WrapMode::None);
  world.run_seconds(0.6);
  EXPECT_TRUE(player->is_playing()) << "the pass under way plays out";
  world.run_seconds(0.2);
  EXPECT_FALSE(player->is_playing());
  EXPECT_EQ(stops, 1);
  EXPECT_EQ(count("end"), 2);
}
