/*
 * Starts volume fades on the object's own sound source, and moves the master volume of the whole
 * audio system. The source components find their SoundSource in awake and hand the work to
 * AudioUtils::SetVolume as a routine of their own; without a source they do nothing.
 * GlobalAudioFadeInFadeOut runs its own loop instead, and remembers its level between fades so
 * that a new one continues from there.
 */
#include "audio/fades.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_state.h"
#include "audio/audio_utils.h"
#include "platform/audio/audio.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace lantern {

LANTERN_REGISTER(AudioFadeInFadeOut) {
  LANTERN_FIELD(_volumeUp);
  LANTERN_FIELD(_volumeDown);
  LANTERN_OP(FadeIn);
  LANTERN_OP(FadeOut);
}

LANTERN_REGISTER(AudioAutoFadeIn) {
  LANTERN_FIELD(_volumeUp);
  LANTERN_OP(FadeInAndPlay);
}

LANTERN_REGISTER(AudioFadeInOnAwake) {
  LANTERN_FIELD(targetVolume);
  LANTERN_FIELD(duration);
}

LANTERN_REGISTER(AudioFadeInOutFromSource) {
  LANTERN_FIELD(duration);
  LANTERN_FIELD(playOnStart);
  LANTERN_FIELD(isFadeIn);
  LANTERN_OP(FadeIn);
  LANTERN_OP(FadeOut);
}

LANTERN_REGISTER(GlobalAudioFadeInFadeOut) {
  LANTERN_FIELD(fadeDuration);
  LANTERN_OP(FadeIn);
  LANTERN_OP(FadeOut);
  LANTERN_OP(MuteGlobalAudio);
}

void AudioFadeInFadeOut::awake() {
  // Called for its side effect: the first use in a world provides the audio contract.
  audio_world(world());
  source_.reset(game_object()->get_component<SoundSource>());
}

void AudioFadeInFadeOut::FadeIn() {
  if (SoundSource* s = source_.get()) start_routine(AudioUtils::SetVolume(_volumeUp, s, this));
}

void AudioFadeInFadeOut::FadeOut() {
  if (SoundSource* s = source_.get()) start_routine(AudioUtils::SetVolume(_volumeDown, s, this));
}

void AudioAutoFadeIn::awake() { source_.reset(game_object()->get_component<SoundSource>()); }

void AudioAutoFadeIn::FadeInAndPlay() {
  SoundSource* s = source_.get();
  if (!s) return;
  start_routine(AudioUtils::SetVolume(_volumeUp, s, this));
  s->play();
}

void AudioFadeInOnAwake::awake() { source_.reset(game_object()->get_component<SoundSource>()); }

void AudioFadeInOnAwake::start() {
  if (SoundSource* s = source_.get()) start_routine(AudioUtils::SetVolume(0.0f, targetVolume, duration, s, this));
}

void AudioFadeInOutFromSource::awake() {
  source_.reset(game_object()->get_component<SoundSource>());
  // Read in awake, before start can begin a fade, because a fade overwrites the source's volume
  // and the level to return to would be lost.
  if (SoundSource* s = source_.get()) startVolume = s->get_volume();
}

void AudioFadeInOutFromSource::start() {
  if (!playOnStart) return;
  if (isFadeIn) FadeIn();
  else FadeOut();
}

void AudioFadeInOutFromSource::FadeIn() {
  if (SoundSource* s = source_.get()) start_routine(AudioUtils::SetVolume(0.0f, startVolume, duration, s, this));
}

void AudioFadeInOutFromSource::FadeOut() {
  // Both fades run between 0 and startVolume whatever the present volume is.
  if (SoundSource* s = source_.get()) start_routine(AudioUtils::SetVolume(startVolume, 0.0f, duration, s, this));
}

void GlobalAudioFadeInFadeOut::FadeIn(float duration) {
  fadeDuration = duration;
  // The previous fade must end first, or two routines would pull the master volume towards
  // different targets.
  stop_routine(running_);
  running_ = start_routine(fade(1));
}

void GlobalAudioFadeInFadeOut::FadeOut(float duration) {
  fadeDuration = duration;
  stop_routine(running_);
  running_ = start_routine(fade(0));
}

void GlobalAudioFadeInFadeOut::MuteGlobalAudio() { AudioSystem::of(world()).set_master_volume(0); }

Routine GlobalAudioFadeInFadeOut::fade(float target) {
  targetVolume = target;
  AudioSystem& audio = AudioSystem::of(world());
  // A duration of 0 or less (or not a number) reaches the target at once.
  const bool instant = !(fadeDuration > 0) || !std::isfinite(fadeDuration);
  while (currentVolume != targetVolume) {
    // The step is a share of the full range, so duration is the time from 0 to 1: with 3 seconds
    // and a frame of 0.3 s it is 0.1, and going down from 0.5 takes 1.5 seconds.
    const float step = instant ? 1.0f : world().time().unscaled_delta_time() / fadeDuration;
    // min and max stop exactly on the target, which is what lets the loop compare floats for
    // equality.
    currentVolume = currentVolume < targetVolume ? std::min(targetVolume, currentVolume + step)
                                                 : std::max(targetVolume, currentVolume - step);
    audio.set_master_volume(currentVolume);
    // Leaves without waiting one more frame once the target is set.
    if (currentVolume == targetVolume) break;
    co_await next_frame();
  }
}

}  // namespace lantern
