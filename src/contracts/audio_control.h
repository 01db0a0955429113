#pragma once
// What game code below the audio layer asks of it: fades of a fader
// component, a volume curve over a sound source, a clip played through a
// player component, and the music and sound switches. Until the audio layer
// provides it, fades and plays do nothing, music reads off and sound on.
#include <memory>

namespace lantern {

class Component;
struct Curve;
class SoundSource;
class SoundClip;

class AudioControl {
 public:
  virtual ~AudioControl() = default;
  // Starts the fade-in or fade-out of a fader component (an AudioFadeInFadeOut).
  virtual void FadeIn(Component* fader) {}
  virtual void FadeOut(Component* fader) {}
  // Plays the volume curve (seconds -> volume) on the source, as a routine of
  // the owner, which stops with it.
  virtual void SetVolume(const Curve& curve, SoundSource* source, Component* owner) {}
  // Plays the clip (or, with none, the current one) through a player
  // component (an AudioPlay).
  virtual void Play(Component* player, const std::shared_ptr<SoundClip>& clip) {}
  virtual bool IsMusic() const { return false; }
  virtual bool IsSound() const { return true; }
};

}  // namespace lantern
