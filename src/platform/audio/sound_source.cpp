/*
 * Keeps a play clock for each sound source and once a frame turns the sources of a world into a
 * list of voices for the audio output. The play, stop and pause calls only change playing_,
 * paused_ and time_, while update() moves the clock and wraps or ends the clip.
 * AudioSystem::frame_end() reads that state, with the gain worked out on the spot, and passes it
 * to render().
 */
#include "platform/audio/sound_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio.h"
#include "platform/engine/game_object.h"
#include "platform/engine/world.h"
#include "platform/store/log.h"

namespace lantern {

LANTERN_REGISTER(SoundSource) {
  LANTERN_FIELD(clip);
  LANTERN_FIELD(output);
  LANTERN_FIELD(volume);
  LANTERN_FIELD(pitch);
  LANTERN_FIELD(loop);
  LANTERN_FIELD(mute);
  LANTERN_FIELD(playOnAwake);
  LANTERN_FIELD(ignorePause);
  LANTERN_OP(Play);
  LANTERN_OP(Stop);
  LANTERN_OP(Pause);
  LANTERN_OP(UnPause);
  LANTERN_OP(PlayClip);
}

// The play state and audio_ keep their defaults, so a copy of a playing source starts stopped and
// looks up its own world's AudioSystem on awake. A new designer field has to be added to this
// list, or copies lose it.
SoundSource::SoundSource(const SoundSource& o)
    : Component(o),
      clip(o.clip),
      output(o.output),
      volume(o.volume),
      pitch(o.pitch),
      loop(o.loop),
      mute(o.mute),
      playOnAwake(o.playOnAwake),
      ignorePause(o.ignorePause) {}

void SoundSource::awake() {
  audio_ = &AudioSystem::of(world());
  if (output && !output.resolve())
    log::warning("Sound source on '{0}': mixer '{1}' has no group '{2}'", game_object()->path(), output.mixer->name(),
                 output.group);
}

void SoundSource::on_enable() {
  if (playOnAwake && clip) play();
}

void SoundSource::on_disable() { stop(); }

void SoundSource::play() {
  if (!clip) {
    stop();
    return;
  }
  if (paused_) {  // a paused source goes on where it was
    paused_ = false;
    return;
  }
  if (playing_) time_ = 0;  // playing again starts over
  playing_ = true;
}

void SoundSource::stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
}

void SoundSource::pause() {
  if (playing_) paused_ = true;
}

void SoundSource::unpause() { paused_ = false; }

void SoundSource::set_time(float seconds) {
  const float len = clip ? clip->seconds() : 0;
  // Stays just below the length, because update() takes time_ >= len as the end: with a clip of 2
  // s, set_time(5) lands right before 2. Without a known length the position is 0.
  time_ = len > 0 ? std::clamp(seconds, 0.0f, std::nextafter(len, 0.0f)) : 0.0f;
}

void SoundSource::set_clip(std::shared_ptr<SoundClip> c) {
  if (c == clip) return;
  // Stops before the swap, so the old clip's position does not carry over to the new one.
  stop();
  clip = std::move(c);
}

void SoundSource::set_volume(float v) { volume = std::clamp(v, 0.0f, 1.0f); }

void SoundSource::set_output(MixerGroupRef group) {
  output = std::move(group);
  if (output && !output.resolve())
    log::warning("Sound source on '{0}': mixer '{1}' has no group '{2}'",
                 game_object() ? game_object()->path() : std::string("?"), output.mixer->name(), output.group);
}

// audio_ is null until awake(), so earlier calls look the system up in the world.
const AudioSystem& SoundSource::audio() const { return audio_ ? *audio_ : AudioSystem::of(world()); }

bool SoundSource::advancing() const {
  return playing_ && !paused_ && (ignorePause || !audio().paused());
}

float SoundSource::effective_gain() const {
  if (!playing_ || paused_ || mute) return 0;
  const AudioSystem& sys = audio();
  if (sys.paused() && !ignorePause) return 0;
  // volume is clamped again because it is a public field that can be set without set_volume().
  // Volume 0.5, master 0.8 and group gain 0.5 give 0.2.
  float g = std::clamp(volume, 0.0f, 1.0f) * sys.master_volume();
  if (MixerGroup* grp = output.resolve()) g *= grp->gain();
  return g;
}

void SoundSource::update() {
  if (!advancing()) return;
  const float len = clip ? clip->seconds() : 0;
  time_ += world().time().unscaled_delta_time() * std::max(0.0f, pitch);
  if (time_ < len) return;
  // Keeps the overshoot: 2.5 s into a 2 s loop goes on at 0.5. A clip of length 0 stops even when
  // looping.
  if (loop && len > 0) time_ = std::fmod(time_, len);
  else stop();
}

// ---- audio as a whole -------------------------------------------------------

void AudioSystem::set_master_volume(float v) { master_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

void NullAudioOutput::render(const std::vector<Voice>& voices, float seconds) {
  seconds_ += seconds;
  last_count_ = voices.size();
  if (std::any_of(voices.begin(), voices.end(), [](const Voice& v) { return v.gain > 0; })) audible_ += seconds;
}

AudioSystem& AudioSystem::of(World& w) { return w.ensure_system<AudioSystem>(); }

AudioSystem::AudioSystem(std::unique_ptr<AudioOutput> out)
    : output_(out ? std::move(out) : std::make_unique<NullAudioOutput>()) {}

void AudioSystem::set_output(std::unique_ptr<AudioOutput> out) {
  if (out) output_ = std::move(out);
}

void AudioSystem::frame_end(World& w) {
  voices_.clear();
  w.find_objects_of_type(sources_);
  for (SoundSource* s : sources_) {
    // Sources held by the global pause stay in the list, with gain 0 and not advancing.
    if (!s->is_playing() || !s->get_clip()) continue;
    voices_.push_back({s->get_clip().get(), s->time(), s->effective_gain(), s->pitch, s->loop, s, s->advancing()});
  }
  output_->render(voices_, w.time().unscaled_delta_time());
}

void SoundSource::PlayClip(std::shared_ptr<SoundClip> c) {
  if (!c) return;
  set_clip(std::move(c));
  play();
}

}  // namespace lantern
