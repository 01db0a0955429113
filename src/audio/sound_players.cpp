/*
 * Starts, holds back or silences sound sources in answer to component start-up, direct calls and
 * animation states. Most of the components look up a source on their own object and keep a handle
 * to it, so a source destroyed later turns their calls into no-ops. The animation behaviour
 * instead creates a source for each machine on entry and destroys it on exit, and the start-up
 * hold works across a whole scene for a few frames.
 */
#include "audio/sound_players.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_state.h"
#include "platform/anim/state_machine.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(AudioPlay) {
  LANTERN_FIELD(_AudioSource);
  LANTERN_OP(Play);
}

LANTERN_REGISTER(PlayAudioFromSecond) {
  LANTERN_FIELD(fromTimePlay);
  LANTERN_FIELD(playOnStart);
  LANTERN_OP(Play);
}

LANTERN_REGISTER(AnimAudioControl) {
  LANTERN_FIELD(audioClip);
  LANTERN_FIELD(volume);
}

LANTERN_REGISTER(AudioEnemyControl) {}

LANTERN_REGISTER(AudioIniter) { LANTERN_FIELD(_initFrames); }

// An assigned source wins, then one already on the object; only when both are lacking is a new one
// added.
void AudioPlay::awake() {
  audio_world(world());
  if (!_AudioSource.get()) _AudioSource.reset(game_object()->get_component<SoundSource>());
  if (!_AudioSource.get()) _AudioSource.reset(add_routed_source(*game_object()));
}

// A clip passed in stays on the source, so a later call without one plays it again.
void AudioPlay::Play(std::shared_ptr<SoundClip> clip) {
  SoundSource* s = _AudioSource.get();
  if (!s) return;
  if (clip) s->set_clip(std::move(clip));
  s->play();
}

void PlayAudioFromSecond::awake() { source_.reset(game_object()->get_component<SoundSource>()); }

// The position is set before playing, so a fromTimePlay of 12 starts the sound 12 s in. It is
// applied only here; Play does not seek.
void PlayAudioFromSecond::start() {
  SoundSource* s = source_.get();
  if (!s) return;
  s->set_time(fromTimePlay);
  if (playOnStart) s->play();
}

void PlayAudioFromSecond::Play() {
  if (SoundSource* s = source_.get()) s->play();
}

void AnimAudioControl::on_state_enter(StateMachine& machine, const StateInfo&) {
  // A machine destroyed inside the state may never reach on_state_exit, so its entry is dropped
  // here. This comes before the search because erasing would invalidate the iterator.
  std::erase_if(sources_, [](const auto& e) { return !e.first.get(); });
  auto it = std::find_if(sources_.begin(), sources_.end(), [&](const auto& e) { return e.first.get() == &machine; });
  if (it == sources_.end()) it = sources_.insert(sources_.end(), {Handle<StateMachine>(&machine), {}});
  // Entering again before leaving (a state that restarts itself) keeps one source.
  if (SoundSource* old = it->second.get()) machine.world().destroy(old);
  SoundSource* s = add_routed_source(*machine.game_object());
  s->loop = true;
  s->set_volume(volume);
  s->set_clip(audioClip);
  s->play();
  it->second.reset(s);
}

// A machine without an entry is ignored. The entry goes even when its source has already been
// destroyed elsewhere.
void AnimAudioControl::on_state_exit(StateMachine& machine, const StateInfo&) {
  auto it = std::find_if(sources_.begin(), sources_.end(), [&](const auto& e) { return e.first.get() == &machine; });
  if (it == sources_.end()) return;
  if (SoundSource* s = it->second.get()) {
    s->stop();
    machine.world().destroy(s);
  }
  sources_.erase(it);
}

SoundSource* AnimAudioControl::source_for(const StateMachine& machine) const {
  for (const auto& e : sources_)
    if (e.first.get() == &machine) return e.second.get();
  return nullptr;
}

// Only the volume changes: the source is neither stopped nor disabled, so raising the volume later
// makes it heard again.
void AudioEnemyControl::start() {
  if (auto* s = game_object()->get_component<SoundSource>()) s->set_volume(0);
  else
    log::error("Component of type {0} is missing on the object {1}.", SoundSource::static_type().name,
               game_object()->name());
}

void AudioIniter::start() { start_routine(hold()); }

Routine AudioIniter::hold() {
  // Only what this disabled comes back: a source the designer left off stays off.
  std::vector<Handle<SoundSource>> held;
  for (SoundSource* s : world().find_objects_of_type<SoundSource>(true)) {
    // Its own scene only: the persistent theme player plays on.
    if (!s->enabled() || s->game_object()->scene() != game_object()->scene()) continue;
    s->set_enabled(false);
    // Handles, not pointers, because a source can be destroyed during the frames waited below.
    held.emplace_back(s);
  }
  // Part frames round up: 0.2 waits one frame and 2.5 waits three. Zero, a negative number,
  // infinity or NaN waits none, and the sources come back on at once.
  const int frames = std::isfinite(_initFrames) ? static_cast<int>(std::ceil(_initFrames)) : 0;
  for (int i = 0; i < frames; ++i) co_await next_frame();
  for (const Handle<SoundSource>& h : held)
    if (SoundSource* s = h.get()) s->set_enabled(true);
}

}  // namespace lantern
