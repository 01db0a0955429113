/*
 * Changes a volume a little each frame until a curve or a straight line is finished. The routines
 * check their owner once at the beginning, then write a value, wait a frame and add the unscaled
 * frame time. Sources are held by handle and looked up again each frame, because one may be
 * destroyed during a fade.
 */
#include "audio/audio_utils.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/audio/mixer.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace lantern {

namespace {
bool finite_or(float& v, float fallback) {
  if (std::isfinite(v)) return true;
  v = fallback;
  return false;
}
}  // namespace

// The curve is taken by value so that the routine has its own copy for as long as it runs.
Routine AudioUtils::SetVolume(Curve curve, SoundSource* audioSource, Component* owner) {
  if (!owner || !owner->game_object()->active_in_hierarchy()) co_return;
  Handle<SoundSource> source(audioSource);
  World& w = owner->world();
  const float length = curve.duration();
  for (float elapsed = 0; elapsed <= length; elapsed += w.time().unscaled_delta_time()) {
    SoundSource* s = source.get();
    if (!s) co_return;
    float v = curve.evaluate(elapsed);
    finite_or(v, 0);
    s->set_volume(std::max(0.0f, v));
    co_await next_frame();
  }
}

Routine AudioUtils::SetVolume(float current, float target, float fadeDuration, SoundSource* audioSource,
                              Component* owner) {
  if (!owner || !owner->game_object()->active_in_hierarchy()) co_return;
  Handle<SoundSource> source(audioSource);
  World& w = owner->world();
  finite_or(target, 0);
  // Target is repaired first, since it is the fallback here: a current that is not finite makes
  // the fade constant at target.
  finite_or(current, target);
  for (float elapsed = 0; elapsed < fadeDuration; elapsed += w.time().unscaled_delta_time()) {
    SoundSource* s = source.get();
    if (!s) co_return;
    // From 0.2 to 0.8 over 3 seconds, one second in gives 0.2 + 0.6 * 1 / 3 = 0.4. A duration of 0
    // never reaches this division.
    s->set_volume(current + (target - current) * elapsed / fadeDuration);
    co_await next_frame();
  }
  // The loop stops short of the end, so the exact target is written here.
  if (SoundSource* s = source.get()) s->set_volume(target);
  co_await next_frame();
}

// The shared pointer keeps the mixer alive until the fade ends.
Routine AudioUtils::SetVolume(float current, float target, float fadeDuration, std::shared_ptr<Mixer> audioMixer,
                              Component* owner) {
  if (!owner || !audioMixer || !owner->game_object()->active_self()) co_return;
  World& w = owner->world();
  finite_or(target, kMinDecibels);
  finite_or(current, target);
  for (float elapsed = 0; elapsed < fadeDuration; elapsed += w.time().unscaled_delta_time()) {
    audioMixer->set_float(kMixerVolume, current + (target - current) * elapsed / fadeDuration);
    co_await next_frame();
  }
  audioMixer->set_float(kMixerVolume, target);
  co_await next_frame();
}

}  // namespace lantern
