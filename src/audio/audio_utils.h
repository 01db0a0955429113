#pragma once
// The shared volume fades. Each returns a routine for the owner to run
// (owner.start_routine(...)), so it stops with the owner. Fades advance on
// real frame time, as the sources they shape do.
#include <memory>

#include "platform/anim/curve.h"
#include "platform/engine/routine.h"

namespace lantern {

class Component;
class Mixer;
class SoundSource;

struct AudioUtils {
  // The source follows the curve (negative values read 0) until the time of
  // its last key; ends at once when the owner is not active in the scene.
  static Routine SetVolume(Curve curve, SoundSource* audioSource, Component* owner);
  // Linear from current to target over fadeDuration seconds, ending exactly
  // on target (at once for a duration of 0 or less).
  static Routine SetVolume(float current, float target, float fadeDuration, SoundSource* audioSource, Component* owner);
  // The same on the mixer's "Volume" (decibels); checks only that the owner's
  // own object is active.
  static Routine SetVolume(float current, float target, float fadeDuration, std::shared_ptr<Mixer> audioMixer,
                           Component* owner);
};

// The parameter every mixer of the game exposes.
inline constexpr const char* kMixerVolume = "Volume";

}  // namespace lantern
