#pragma once
// What game code below the audio layer asks of it: a volume curve over a
// sound source, and the music and sound switches. Until the audio layer
// provides it, fades do nothing, music reads off and sound on.
namespace lantern {

class Component;
struct Curve;
class SoundSource;

class AudioControl {
 public:
  virtual ~AudioControl() = default;
  // Plays the volume curve (seconds -> volume) on the source, as a routine of
  // the owner, which stops with it.
  virtual void SetVolume(const Curve& curve, SoundSource* source, Component* owner) {}
  virtual bool IsMusic() const { return false; }
  virtual bool IsSound() const { return true; }
};

}  // namespace lantern
