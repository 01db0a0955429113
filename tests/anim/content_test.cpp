// Animation, timeline, audio and sprite content as files: the content loader
// fills them through the registry alone.
#include <gtest/gtest.h>

#include "../content/content_fixture.h"
#include "../support/log_capture.h"
#include "../support/content_scene.h"
#include "platform/anim/state_machine.h"
#include "platform/anim/timeline.h"
#include "platform/audio/sound_source.h"
#include "platform/content/content.h"
#include "platform/render/renderers.h"

using namespace lantern;
using lantern::testing::LogCapture;

namespace {

// Walk has neither a length nor a loop of its own and takes them from the clip asset. Fear lasts
// 1.5 s, but its event at 0.5 s plays Stand, so it ends well before its exit time.
const char* kHeroSet = R"({"type": "AnimationSet",
  "parameters": [ { "name": "IsMoving", "kind": "Bool" }, { "name": "Fear", "kind": "Trigger" } ],
  "defaultState": "Stand",
  "anyState": [ { "to": "Fear", "canTransitionToSelf": false,
                  "conditions": [ { "parameter": "Fear", "mode": "If" } ] } ],
  "states": [
    { "name": "Stand", "loop": true,
      "transitions": [ { "to": "Walk", "conditions": [ { "parameter": "IsMoving", "mode": "If" } ] } ] },
    { "name": "Walk", "clip": { "asset": "AnimClips/Walk" },
      "transitions": [ { "to": "Stand", "conditions": [ { "parameter": "IsMoving", "mode": "IfNot" } ] } ] },
    { "name": "Fear", "length": 1.5, "events": [ { "time": 0.5, "function": "Play", "text": "Stand" } ],
      "transitions": [ { "to": "Stand", "hasExitTime": true, "exitTime": 1 } ] } ] })";

// The times are spread so that each track acts in a different part of the 2 s: the door at 0.5,
// Fear at 1, the signal at 1.5. The door's clip would run to 2.5, past the end of the timeline.
const char* kIntro = R"({"type": "Timeline", "duration": 2,
  "tracks": [
    { "name": "Door", "kind": "Activation", "postPlayback": "LeaveAsIs", "clips": [ { "start": 0.5, "duration": 2 } ] },
    { "name": "Hero", "kind": "Animation", "postPlayback": "LeaveAsIs", "clips": [ { "start": 1, "duration": 1, "state": "Fear" } ],
      "curves": [ { "component": "Transform", "property": "localPosition.y",
                    "curve": { "keys": [ { "time": 0, "value": 0 }, { "time": 2, "value": 1 } ] } } ] },
    { "name": "Cues", "kind": "Signal", "signals": [ { "time": 1.5, "signal": "Knock", "emitOnce": true } ] },
    { "name": "Radio", "kind": "Audio", "clips": [ { "start": 0, "duration": 2, "sound": { "asset": "Sounds/Tune" } } ] }
  ] })";

// Objects refer to each other by id, not by name. The door starts inactive and the radio does not
// play on awake, so if either comes on, the timeline did it.
const char* kScene = R"({"objects": [
  {"id": "hero", "name": "Hero", "components": [
     {"type": "StateMachine", "controller": {"asset": "AnimControllers/Hero"}},
     {"type": "SpriteRenderer", "sprite": {"asset": "Sprites/Hero"}, "sortingOrder": 4, "flipX": true,
      "maskInteraction": "VisibleInsideMask"}]},
  {"id": "door", "name": "Door", "active": false},
  {"id": "radio", "name": "Radio", "components": [
     {"type": "SoundSource", "playOnAwake": false, "output": {"mixer": {"asset": "Mixers/Main"}, "group": "Sounds"}}]},
  {"id": "director", "name": "Director", "components": [
     {"type": "TimelinePlayer", "asset": {"asset": "Timelines/Intro"}, "playOnAwake": true,
      "bindings": [ {"track": "Door", "target": {"ref": "door"}}, {"track": "Hero", "target": {"ref": "hero"}},
                    {"track": "Radio", "target": {"ref": "radio"}} ]},
     {"type": "SignalReceiver", "reactions": [
        {"signal": "Knock", "reaction": [ {"target": "radio", "component": "SoundSource", "call": "Stop"} ]} ]}]}
]})";

}  // namespace

// Writes each asset as a file, opens the scene and checks the state after each stretch of time.
// The stretches end at about 0.6, 1.1, 1.6 and 2.6 s, each shortly after something on the timeline
// is due, which leaves room for the frame length.
TEST(AnimContent, ScenePlaysItsTimelineOnLoadedAssets) {
  LogCapture logs;
  ContentDir dir;
  dir.write("scenes/Main.json", kScene);
  dir.write("Resources/AnimControllers/Hero.json", kHeroSet);
  dir.write("Resources/AnimClips/Walk.json", R"({"type": "AnimClip", "length": 0.8, "loop": true})");
  dir.write("Resources/Timelines/Intro.json", kIntro);
  dir.write("Resources/Sounds/Tune.json", R"({"type": "SoundClip", "file": "sounds/tune.ogg", "length": 3})");
  dir.write("Resources/Mixers/Main.json", R"({"type": "Mixer", "groups": [ {"name": "Sounds"} ],
      "exposed": [ {"name": "Volume", "group": "Sounds", "defaultValue": -6} ]})");
  dir.write("Resources/Sprites/Hero.json", R"({"type": "Sprite", "picture": "pictures/hero.png",
      "pivot": [0.5, 0], "pixelsPerUnit": 64, "rectSize": [128, 256]})");

  World w;
  auto content = lantern::testing::open_scene(dir.path(), w, "Main");
  ASSERT_TRUE(content);

  GameObject* hero = w.find("Hero");
  auto* sm = hero->get_component<StateMachine>();
  auto* sprite = hero->get_component<SpriteRenderer>();
  auto* player = w.find("Director")->get_component<TimelinePlayer>();
  auto* radio = w.find("Radio")->get_component<SoundSource>();
  ASSERT_TRUE(sm && sprite && player && radio);
  EXPECT_EQ(sm->animation_set()->validate(), 0);
  // The picture's rectangle divided by pixels per unit: 128 / 64 = 2 wide and 256 / 64 = 4 high.
  EXPECT_EQ(sprite->world_size(), Vec2(2, 4));
  EXPECT_TRUE(sprite->flipX);
  EXPECT_EQ(sprite->maskInteraction, MaskInteraction::VisibleInsideMask);
  // The exposed volume is in decibels: -6 dB is a gain of 10^(-6/20), about 0.501.
  EXPECT_NEAR(radio->output_group()->gain(), 0.501, 0.001);

  sm->set_bool("IsMoving", true);
  w.step();
  EXPECT_EQ(sm->current_clip(), "Walk");
  // The state has no length in the set, so 0.8 shows that the reference to the clip asset was
  // resolved.
  EXPECT_FLOAT_EQ(sm->state_length(), 0.8f);
  // Lets the machine return to Stand, and keeps it from walking off again once Fear is over, as
  // the last state check expects Stand.
  sm->set_bool("IsMoving", false);
  EXPECT_TRUE(player->is_playing()) << "play on awake";
  // The radio has playOnAwake off, so it is the audio track that started it.
  EXPECT_TRUE(radio->is_playing());

  w.run_seconds(0.6);
  GameObject* door = nullptr;
  // The first argument includes inactive objects, so a door that failed to open is still found and
  // fails the check on its state, not the null check. Returning false ends the visit at the first
  // match.
  w.visit_objects(true, [&](GameObject& o) {
    if (o.name() == "Door") door = &o;
    return door == nullptr;
  });
  ASSERT_NE(door, nullptr);
  EXPECT_TRUE(door->active_self());
  // At about 1.1 s the animation clip that starts at 1 has begun, while the signal at 1.5 is still
  // to come.
  w.run_seconds(0.5);
  EXPECT_EQ(sm->current_state_name(), "Fear") << "the animation track played it";
  EXPECT_TRUE(radio->is_playing());
  // At about 1.6 s two things have happened at 1.5: the Knock signal, and the event 0.5 s into
  // Fear, which began at 1.
  w.run_seconds(0.5);
  EXPECT_FALSE(radio->is_playing()) << "the signal's reaction stopped the radio";
  EXPECT_EQ(sm->current_state_name(), "Stand") << "Fear's animation event played Stand";
  // Runs past the end at 2 s, where LeaveAsIs decides what remains: the door stays active and the
  // height stays at the last key's value, 1.
  w.run_seconds(1);
  EXPECT_FALSE(player->is_playing());
  EXPECT_TRUE(door->active_self()) << "LeaveAsIs keeps the door open";
  EXPECT_NEAR(hero->local_position().y, 1, 0.02) << "LeaveAsIs keeps the keyed value";
}
