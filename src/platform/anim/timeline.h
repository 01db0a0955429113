#pragma once
// Sequenced animations (cut-scenes) as content, and the player that runs one
// on a scene object. Tracks are bound to scene objects by name; a timeline
// advances with scaled game time.
//
// Track kinds:
//   Activation  the bound object is active during the track's clips, inactive
//               outside them.
//   Animation   each clip plays its `state` on the bound object's state
//               machine when it begins; `curves` key values on the bound
//               object over timeline time.
//   Signal      each marker raises the reactions to its signal on the bound
//               object's SignalReceiver (the player's own object when unbound).
//   Audio       each clip plays its sound on the bound object's sound source
//               (a source on the player's own object when unbound).
//
//   { "duration": 4,
//     "tracks": [ { "name": "Door", "kind": "Activation", "clips": [ { "start": 1, "duration": 2 } ] },
//                 { "name": "Cues", "kind": "Signal", "signals": [ { "time": 3, "signal": "Open" } ] } ] }
//   player: { "asset": "Timelines/Intro", "bindings": [ { "track": "Door", "target": { "ref": "door" } } ] }
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/property_track.h"
#include "platform/audio/sound_clip.h"
#include "platform/engine/asset.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class GameObject;
class SoundSource;
class StateMachine;

enum class TrackKind { Activation, Animation, Signal, Audio };
// What a track leaves behind when playback stops.
enum class PostPlayback { Revert, LeaveAsIs, Active, Inactive };
enum class WrapMode { None, Loop, Hold };

struct TrackClip {
  LANTERN_STRUCT(TrackClip)
  float start = 0;
  float duration = 1;
  std::string state;                // Animation
  std::shared_ptr<SoundClip> sound; // Audio
  float volume = 1;                 // Audio
  float clipIn = 0;                 // Audio: seconds into the sound at the clip's start
  float end() const { return start + duration; }
};

struct SignalMarker {
  LANTERN_STRUCT(SignalMarker)
  float time = 0;
  std::string signal;
  bool retroactive = false;  // also raised when playback starts after it
  bool emitOnce = false;     // only on the first pass of a looping play
};

struct TimelineTrack {
  LANTERN_STRUCT(TimelineTrack)
  std::string name;  // the binding key
  TrackKind kind = TrackKind::Signal;
  bool muted = false;
  // Activation: the object's state after playback; Animation: Revert puts
  // keyed values back, anything else keeps them.
  PostPlayback postPlayback = PostPlayback::Revert;
  std::vector<TrackClip> clips;
  std::vector<SignalMarker> signals;
  std::vector<PropertyTrack> curves;
};

class Timeline : public Asset {
  LANTERN_TYPE(Timeline, Asset)

 public:
  float duration = 0;  // seconds; 0: up to the last clip end or marker
  std::vector<TimelineTrack> tracks;

  float length() const;
  const TimelineTrack* find_track(std::string_view name) const;
};

struct TrackBinding {
  LANTERN_STRUCT(TrackBinding)
  std::string track;
  Handle<GameObject> target;
};

// Answers signals: each reaction is raised when its signal is emitted on this
// object.
struct SignalReaction {
  LANTERN_STRUCT(SignalReaction)
  std::string signal;
  Event reaction;
};

class SignalReceiver : public Component {
  LANTERN_TYPE(SignalReceiver, Component)

 public:
  std::vector<SignalReaction> reactions;

  // Raises every reaction to `signal`; false when none answers it.
  bool receive(std::string_view signal);
  Event* reaction(std::string_view signal);
  Event& add_reaction(std::string signal);
  void Receive(std::string signal) { receive(signal); }
};

enum class PlayState { Stopped, Playing, Paused };

class TimelinePlayer : public Component {
  LANTERN_TYPE(TimelinePlayer, Component)

 public:
  // Designer fields.
  std::shared_ptr<Timeline> asset;
  WrapMode wrapMode = WrapMode::None;
  bool playOnAwake = false;
  float initialTime = 0;
  std::vector<TrackBinding> bindings;
  Event played;
  Event paused;
  Event stopped;  // playback stopped: stop(), the end with wrap mode none, or a new asset

  TimelinePlayer() = default;
  TimelinePlayer(const TimelinePlayer& o);  // designer values only

  const std::shared_ptr<Timeline>& get_asset() const { return asset; }
  // A different asset stops what plays; the new one waits for play().
  void set_asset(std::shared_ptr<Timeline> a);
  WrapMode wrap_mode() const { return wrapMode; }
  void set_wrap_mode(WrapMode m) { wrapMode = m; }

  // Stopped: starts at initialTime. Paused: goes on. Playing: starts over.
  void play();
  void play(std::shared_ptr<Timeline> a);
  void pause();
  void resume();
  void stop();
  PlayState state() const { return state_; }
  bool is_playing() const { return state_ == PlayState::Playing; }

  double time() const { return time_; }
  // Moves the play head; markers between are skipped. Applied now when not
  // stopped.
  void set_time(double t);
  double duration() const { return asset ? asset->length() : 0.0; }

  void set_binding(std::string_view track, GameObject* target);
  GameObject* binding(std::string_view track) const;
  void clear_bindings() { bindings.clear(); }

  void on_enable() override;
  void on_disable() override;
  void update() override;
  // Advances playback by `dt` seconds (the frame's step calls it).
  void advance(double dt);

  // Designer calls.
  void Play() { play(); }
  void Pause() { pause(); }
  void Resume() { resume(); }
  void Stop() { stop(); }

 private:
  struct TrackRun {
    int active_clip = -1;
    bool original_active = true;
    bool have_original = false;
    bool warned = false;
    std::vector<PropertyBinding> curves;
    std::vector<bool> emitted;  // emitOnce markers raised in this play
    Handle<SoundSource> source;
  };

  void begin();
  void finish(bool raise);
  void process(double prev, double cur, bool inclusive_start);
  void process_track(std::size_t i, double prev, double cur, bool inclusive_start);
  bool emit(std::size_t track, std::size_t marker);  // false when playback changed meanwhile
  void new_pass();
  GameObject* target_of(std::size_t i, bool fallback_self);
  void warn_unbound(std::size_t i, const char* what);
  SoundSource* audio_source(std::size_t i);

  PlayState state_ = PlayState::Stopped;
  double time_ = 0;
  std::shared_ptr<Timeline> running_;
  std::vector<TrackRun> runs_;
  std::uint64_t generation_ = 0;  // bumped on every start and stop
};

}  // namespace lantern
