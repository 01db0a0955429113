/*
 * Builds the world's audio state on demand and connects run-time sources to the theme player's
 * mixer. Code that goes through audio_world is sure to find the audio contract provided.
 */
#include "audio/audio_state.h"

#include "audio/audio_utils.h"
#include "audio/music_theme.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"

namespace lantern {

AudioWorld& audio_world(World& w) {
  AudioWorld& a = w.attachment<AudioWorld>();
  if (!a.service) {
    a.service = std::make_unique<AudioControlService>(w);
    // The world gets a bare pointer while AudioWorld keeps ownership; token is declared after
    // service there, so it is destroyed first.
    a.token = w.provide<AudioControl>(a.service.get());
  }
  return a;
}

void route_to_main(SoundSource& source) {
  // Without a theme player or mixer the source keeps the output it had.
  if (MainMusicTheme* theme = audio_world(source.world()).theme.get(); theme && theme->mainMixer)
    source.set_output(theme->mainMixer);
}

SoundSource* add_routed_source(GameObject& object) {
  auto* s = object.add_component<SoundSource>();
  s->playOnAwake = false;
  route_to_main(*s);
  return s;
}

void AudioControlService::SetVolume(const Curve& curve, SoundSource* source, Component* owner) {
  if (owner && source) owner->start_routine(AudioUtils::SetVolume(curve, source, owner));
}

// The switches are read at each call, so a change shows without telling the service.
bool AudioControlService::IsMusic() const { return world_->attachment<AudioWorld>().isMusic; }
bool AudioControlService::IsSound() const { return world_->attachment<AudioWorld>().isSound; }

}  // namespace lantern
