/*
 * Keeps the player's music and sound choices in the world's shared audio state and in the
 * settings, moves mixer levels gradually and routes the sources of newly loaded scenes. The first
 * instance to awake claims the control slot in that state; only it listens for scene loads and, in
 * start, restores the stored choices. Every switch goes through set_switch, so the flag, the event
 * and the stored value change together. Level changes all go through change_level, which keeps one
 * routine for each mixer.
 */
#include "audio/sound_control.h"

#include <algorithm>

#include "audio/audio_state.h"
#include "audio/audio_utils.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"
#include "platform/store/settings.h"

namespace lantern {

LANTERN_REGISTER(SoundMusicAudioControl) {
  LANTERN_FIELD(onMusicOff);
  LANTERN_FIELD(onMusicOn);
  LANTERN_FIELD(onSoundOff);
  LANTERN_FIELD(onSoundOn);
  LANTERN_FIELD(themsMixer);
  LANTERN_FIELD(mainMixer);
  LANTERN_FIELD(gameMixer);
  LANTERN_FIELD(targerOn);
  LANTERN_FIELD(targerOff);
  LANTERN_FIELD(targerHalf);
  LANTERN_OP(MusicOn);
  LANTERN_OP(MusicOff);
  LANTERN_OP(SoundOn);
  LANTERN_OP(SoundOff);
  LANTERN_OP(MixerOn);
  LANTERN_OP(MixerOff);
  LANTERN_OP(MixerHalf);
  LANTERN_OP(MixerSceneHalfDown);
  LANTERN_OP(MixerSceneNormal);
  LANTERN_OP(MixerThemsHalfDown);
  LANTERN_OP(MixerThemsNormal);
}

namespace {
constexpr float kLevelChange = 1.0f;

// Null when no world is running; the two static queries then answer with their defaults, music off
// and sound on.
AudioWorld* running_audio() {
  World* w = World::running();
  return w ? &audio_world(*w) : nullptr;
}
}  // namespace

// Only the designer fields are copied. A copied listener_ would let the copy's on_destroy remove
// the original's listener, and the routines in changes_ belong to the original.
SoundMusicAudioControl::SoundMusicAudioControl(const SoundMusicAudioControl& o)
    : Component(o),
      onMusicOff(o.onMusicOff),
      onMusicOn(o.onMusicOn),
      onSoundOff(o.onSoundOff),
      onSoundOn(o.onSoundOn),
      themsMixer(o.themsMixer),
      mainMixer(o.mainMixer),
      gameMixer(o.gameMixer),
      targerOn(o.targerOn),
      targerOff(o.targerOff),
      targerHalf(o.targerHalf) {}

bool SoundMusicAudioControl::isMusic() {
  AudioWorld* a = running_audio();
  return a ? a->isMusic : false;
}

bool SoundMusicAudioControl::isSound() {
  AudioWorld* a = running_audio();
  return a ? a->isSound : true;
}

bool SoundMusicAudioControl::is_first() { return audio_world(world()).control.get() == this; }

void SoundMusicAudioControl::awake() {
  AudioWorld& audio = audio_world(world());
  // The menu scene that holds this is loaded again on every return to it.
  if (audio.control.get()) return;
  audio.control.reset(this);
  // The callback holds a bare this, so on_destroy has to remove it before the object goes.
  listener_ = world().add_scene_loaded_listener([this](Scene& s) { route(s); });
}

// A later duplicate has no listener and does not hold the slot, so destroying it leaves the first
// instance's work untouched.
void SoundMusicAudioControl::on_destroy() {
  if (listener_) world().remove_listener(listener_);
  listener_ = 0;
  if (is_first()) audio_world(world()).control.reset();
}

// A missing key counts as on, so a first run turns both switches on and stores 1 for each. Going
// through the switch methods also raises their events, which tells the handlers the restored
// state.
void SoundMusicAudioControl::start() {
  if (!is_first()) return;
  // Anything but a stored 1 (a 0, another number, a text) reads as off.
  Settings& store = world().settings();
  restoring_ = true;
  if (!store.has_key(MusicKey) || store.get_int(MusicKey, 0) == 1) MusicOn();
  else MusicOff();
  if (!store.has_key(SoundKey) || store.get_int(SoundKey, 0) == 1) SoundOn();
  else SoundOff();
  restoring_ = false;
  store.save();
}

// The flag changes before the event is raised, so a handler that asks isMusic or isSound already
// gets the new answer.
void SoundMusicAudioControl::set_switch(bool& flag, bool on, const char* key, Event& raised) {
  flag = on;
  raised.invoke();
  // On disk at once: the player's choice outlives a crash.
  world().settings().set_int(key, on ? 1 : 0);
  if (!restoring_) world().settings().save();
}

void SoundMusicAudioControl::MusicOn() { set_switch(audio_world(world()).isMusic, true, MusicKey, onMusicOn); }
void SoundMusicAudioControl::MusicOff() { set_switch(audio_world(world()).isMusic, false, MusicKey, onMusicOff); }
void SoundMusicAudioControl::SoundOn() { set_switch(audio_world(world()).isSound, true, SoundKey, onSoundOn); }
void SoundMusicAudioControl::SoundOff() { set_switch(audio_world(world()).isSound, false, SoundKey, onSoundOff); }

// Starts from the mixer's present level, so reversing a change causes no jump: a move from 4 to -8
// turned back at -2 goes from -2 to 4.
void SoundMusicAudioControl::change_level(const std::shared_ptr<Mixer>& mixer, float target) {
  if (!mixer) {
    log::warning("SoundMusicAudioControl on '{0}': no mixer to change", game_object()->path());
    return;
  }
  float current = target;
  // A mixer that cannot report its level is left as it is, and a change already running on it
  // continues.
  if (!mixer->get_float(kMixerVolume, current)) return;
  auto it = std::find_if(changes_.begin(), changes_.end(), [&](const auto& c) { return c.first == mixer.get(); });
  // Entries stay after their routine ends and are reused for the next change. The raw pointer
  // serves only as a key for comparison and is never dereferenced.
  if (it == changes_.end()) it = changes_.insert(changes_.end(), {mixer.get(), RoutineHandle()});
  stop_routine(it->second);
  it->second = start_routine(AudioUtils::SetVolume(current, target, kLevelChange, mixer, this));
}

void SoundMusicAudioControl::MixerOn(std::shared_ptr<Mixer> mixer) { change_level(mixer, targerOn); }
void SoundMusicAudioControl::MixerOff(std::shared_ptr<Mixer> mixer) { change_level(mixer, targerOff); }
void SoundMusicAudioControl::MixerHalf(std::shared_ptr<Mixer> mixer) { change_level(mixer, targerHalf); }

// With sound off the scene mixer is not touched here or in MixerSceneNormal; otherwise the return
// to normal would lift a mixer held at -80 up to 4.
void SoundMusicAudioControl::MixerSceneHalfDown() {
  if (audio_world(world()).isSound) change_level(mainMixer, targerHalf);
}
void SoundMusicAudioControl::MixerSceneNormal() {
  if (audio_world(world()).isSound) change_level(mainMixer, targerOn);
}
// The same rule for the music mixer, tied to the music flag, so ducking the sounds and ducking the
// music stay independent.
void SoundMusicAudioControl::MixerThemsHalfDown() {
  if (audio_world(world()).isMusic) change_level(themsMixer, targerHalf);
}
void SoundMusicAudioControl::MixerThemsNormal() {
  if (audio_world(world()).isMusic) change_level(themsMixer, targerOn);
}

// Works on the sources present when it is called; one added to the scene afterwards is not reached
// until another call.
void SoundMusicAudioControl::route(Scene& scene) {
  if (scene.index() == 0) return;
  for (const auto& root : scene.roots())
    for (SoundSource* s : root->get_components_in_children<SoundSource>(true)) route_to_main(*s);
}

}  // namespace lantern
