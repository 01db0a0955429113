#pragma once
// Small components that start or silence sounds: a clip player, a start
// from a given second, a sound that lasts as long as an animation state, an
// enemy's silenced source, and a start-up hold of every source in the scene.
#include <memory>
#include <utility>
#include <vector>

#include "platform/anim/animation_set.h"
#include "platform/audio/sound_clip.h"
#include "platform/engine/component.h"

namespace lantern {

class SoundSource;
class StateMachine;

class AudioPlay : public Component {
  LANTERN_TYPE(AudioPlay, Component)

 public:
  Handle<SoundSource> _AudioSource;

  // A given clip replaces the source's; with none the current one plays.
  void Play(std::shared_ptr<SoundClip> clip);
  void awake() override;
};

class PlayAudioFromSecond : public Component {
  LANTERN_TYPE(PlayAudioFromSecond, Component)

 public:
  float fromTimePlay = 0;
  bool playOnStart = false;

  void Play();
  void awake() override;
  void start() override;

 private:
  Handle<SoundSource> source_;
};

// On an animation state: a looping sound while the state runs. One asset
// serves every machine that uses the state, so each machine has its own source.
class AnimAudioControl : public StateBehaviour {
  LANTERN_TYPE(AnimAudioControl, StateBehaviour)

 public:
  std::shared_ptr<SoundClip> audioClip;
  float volume = 1;

  void on_state_enter(StateMachine& machine, const StateInfo& state) override;
  void on_state_exit(StateMachine& machine, const StateInfo& state) override;
  // The source sounding for that machine, or null.
  SoundSource* source_for(const StateMachine& machine) const;

 private:
  std::vector<std::pair<Handle<StateMachine>, Handle<SoundSource>>> sources_;
};

class AudioEnemyControl : public Component {
  LANTERN_TYPE(AudioEnemyControl, Component)

 public:
  void start() override;
};

class AudioIniter : public Component {
  LANTERN_TYPE(AudioIniter, Component)

 public:
  float _initFrames = 1;

  void start() override;

 private:
  Routine hold();
};

}  // namespace lantern
