#pragma once
// Music placed in a scene: a playlist with random silences and curve-shaped
// fades, and idle music that plays a random clip after a random pause. Both
// wait on real time, as their sources play.
#include <memory>
#include <vector>

#include "platform/anim/curve.h"
#include "platform/audio/sound_clip.h"
#include "platform/engine/component.h"

namespace lantern {

class ClipParams;
class SoundSource;

class MainThemeAudio : public Component {
  LANTERN_TYPE(MainThemeAudio, Component)

 public:
  std::shared_ptr<ClipParams> _StartClip;
  Curve _Appear;
  Curve _Disappear;
  float _MinWait = 0;
  float _MaxWait = 1;
  std::vector<std::shared_ptr<ClipParams>> _Clips;

  MainThemeAudio() = default;
  MainThemeAudio(const MainThemeAudio& o);

  int CurrentClip() const { return _CurrenClip; }
  // Wraps round: past the end is 0, below 0 is the last (0 with no clips).
  void SetCurrentClip(int value);
  void SetClip(std::shared_ptr<ClipParams> clipParam);
  void EnableVolume();
  void DisableVolume();
  bool changing_clip() const { return clipSwitching.running(); }
  bool fading() const { return volume.running(); }

  void start() override;

  int _CurrenClip = 0;

 private:
  Routine monitor();
  Routine switch_clip(std::shared_ptr<ClipParams> clipParam);
  void fade(const Curve& curve);
  Handle<SoundSource> source_;
  RoutineHandle volume;
  RoutineHandle clipSwitching;
  bool warned_ = false;
};

class BezdeystvieMusic : public Component {
  LANTERN_TYPE(BezdeystvieMusic, Component)

 public:
  std::vector<std::shared_ptr<SoundClip>> clips;
  Handle<SoundSource> audioSource;
  float minPause = 0;
  float maxPause = 0;
  Curve _Appear;
  Curve _Disappear;

  BezdeystvieMusic() = default;
  BezdeystvieMusic(const BezdeystvieMusic& o);

  void ResetCounter();
  void EnableVolume();
  void DisableVolume();

  void start() override;

 private:
  Routine wait_and_play();
  Routine fade_out_and_stop();
  bool has_clips() const;
  RoutineHandle routine_;
  RoutineHandle volume;
};

}  // namespace lantern
