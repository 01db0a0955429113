#pragma once
// The player's music and sound switches (stored as "Music" and "Sound", 1 on,
// 0 off), the three mixers and their level changes, and the routing of every
// loaded scene's sources into the theme player's main group.
#include <memory>
#include <utility>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/engine/component.h"
#include "platform/engine/event.h"

namespace lantern {

class Scene;

class SoundMusicAudioControl : public Component {
  LANTERN_TYPE(SoundMusicAudioControl, Component)

 public:
  // Designer fields.
  Event onMusicOff, onMusicOn, onSoundOff, onSoundOn;
  std::shared_ptr<Mixer> themsMixer;  // music
  std::shared_ptr<Mixer> mainMixer;   // scene sounds
  std::shared_ptr<Mixer> gameMixer;
  float targerOn = 4;
  float targerOff = -80;
  float targerHalf = -8;

  SoundMusicAudioControl() = default;
  SoundMusicAudioControl(const SoundMusicAudioControl& o);

  // The running world's switches.
  static bool isMusic();
  static bool isSound();

  void MusicOn();
  void MusicOff();
  void SoundOn();
  void SoundOff();
  void MixerOn(std::shared_ptr<Mixer> mixer);
  void MixerOff(std::shared_ptr<Mixer> mixer);
  void MixerHalf(std::shared_ptr<Mixer> mixer);
  void MixerSceneHalfDown();
  void MixerSceneNormal();
  void MixerThemsHalfDown();
  void MixerThemsNormal();

  // Every source of the scene and its descendants, active or not, goes to
  // the theme player's main group (not for build index 0).
  void route(Scene& scene);

  void awake() override;
  void start() override;
  void on_destroy() override;

  static constexpr const char* MusicKey = "Music";
  static constexpr const char* SoundKey = "Sound";

 private:
  bool is_first();
  void change_level(const std::shared_ptr<Mixer>& mixer, float target);
  void set_switch(bool& flag, bool on, const char* key, Event& raised);
  std::vector<std::pair<Mixer*, RoutineHandle>> changes_;
  int listener_ = 0;
  bool restoring_ = false;  // start() writes both switches with one save
};

}  // namespace lantern
