#pragma once
// A sound source on a scene object: plays a clip once or looping, routed into
// a mixer group. Its play clock advances with real frame time; the world's
// audio pause holds it. Disabling the source stops it; enabling it plays the
// clip again when playOnAwake is set.
#include <memory>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_clip.h"
#include "platform/engine/component.h"

namespace lantern {

class AudioSystem;

class SoundSource : public Component {
  LANTERN_TYPE(SoundSource, Component)

 public:
  // Designer fields.
  std::shared_ptr<SoundClip> clip;
  MixerGroupRef output;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate
  bool loop = false;
  bool mute = false;
  bool playOnAwake = true;
  bool ignorePause = false;  // keeps playing through the global pause

  SoundSource() = default;
  SoundSource(const SoundSource& o);  // designer values only

  // Starts from the current position (0, or where set_time put it); a
  // paused source goes on, a playing one starts over.
  void play();
  void stop();
  void pause();    // keeps the position; play() or unpause() goes on
  void unpause();
  // Playing and not paused by pause(); stays true during the global pause.
  bool is_playing() const { return playing_ && !paused_; }
  bool is_paused() const { return paused_; }

  float time() const { return time_; }
  // Jumps within the clip (clamped to its length).
  void set_time(float seconds);

  const std::shared_ptr<SoundClip>& get_clip() const { return clip; }
  // A new clip stops the one playing; time goes back to 0.
  void set_clip(std::shared_ptr<SoundClip> c);
  float get_volume() const { return volume; }
  void set_volume(float v);

  void set_output(MixerGroupRef group);
  MixerGroup* output_group() const { return output.resolve(); }
  // What the listener hears: volume, mute, mixer groups, master volume, pause.
  float effective_gain() const;
  // True while time advances (playing, not paused, not held by the global pause).
  bool advancing() const;

  void awake() override;
  void on_enable() override;
  void on_disable() override;
  void update() override;

  // Designer calls.
  void Play() { play(); }
  void Stop() { stop(); }
  void Pause() { pause(); }
  void UnPause() { unpause(); }
  // One source serves several short sounds: the clip named by the call plays
  // from its start (the animation state machine has its own Play).
  void PlayClip(std::shared_ptr<SoundClip> c);

 private:
  const AudioSystem& audio() const;
  AudioSystem* audio_ = nullptr;  // the world's, found on awake
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0;
};

}  // namespace lantern
