/*
 * Gives scene objects volume fades that follow curves, run linearly to a set level, or return to
 * the source's own level. Each source component keeps a handle filled in awake, so its fade
 * methods have an effect only after that.
 */
#pragma once
// Components that fade the sound source of their own object, and the fade of
// the master volume of all audio.
#include "platform/anim/curve.h"
#include "platform/engine/component.h"

namespace lantern {

class SoundSource;

class AudioFadeInFadeOut : public Component {
  LANTERN_TYPE(AudioFadeInFadeOut, Component)

 public:
  Curve _volumeUp;
  Curve _volumeDown;

  void FadeIn();
  void FadeOut();
  void awake() override;

 private:
  Handle<SoundSource> source_;
};

class AudioAutoFadeIn : public Component {
  LANTERN_TYPE(AudioAutoFadeIn, Component)

 public:
  Curve _volumeUp;

  void FadeInAndPlay();
  void awake() override;

 private:
  Handle<SoundSource> source_;
};

class AudioFadeInOnAwake : public Component {
  LANTERN_TYPE(AudioFadeInOnAwake, Component)

 public:
  // The fade runs from 0 to this level, whatever volume the source was set to.
  float targetVolume = 1;
  float duration = 1;

  void awake() override;
  void start() override;

 private:
  Handle<SoundSource> source_;
};

class AudioFadeInOutFromSource : public Component {
  LANTERN_TYPE(AudioFadeInOutFromSource, Component)

 public:
  float duration = 1;
  bool playOnStart = false;
  // Only read by start, and only when playOnStart is set.
  bool isFadeIn = true;

  void FadeIn();
  void FadeOut();
  float start_volume() const { return startVolume; }
  void awake() override;
  void start() override;

 private:
  Handle<SoundSource> source_;
  // The source's volume as found in awake; stays 1 when there is no source.
  float startVolume = 1;
};

class GlobalAudioFadeInFadeOut : public Component {
  LANTERN_TYPE(GlobalAudioFadeInFadeOut, Component)

 public:
  // In seconds for the full range from 0 to 1; each FadeIn or FadeOut call overwrites it.
  float fadeDuration = 3;

  void FadeIn(float duration);
  void FadeOut(float duration);
  void MuteGlobalAudio();
  float current_volume() const { return currentVolume; }

 private:
  Routine fade(float target);
  // The level the fades have reached, kept here and not read back from the audio system. It begins
  // at 0, so the first FadeIn rises from silence.
  float currentVolume = 0;
  float targetVolume = 0;
  RoutineHandle running_;
};

}  // namespace lantern
