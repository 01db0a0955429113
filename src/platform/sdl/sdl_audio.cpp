/*
 * Plays the game's voices through SDL_mixer. Each render receives the full list of voices, matches
 * them by source to mixer channels, and starts, moves, pauses or halts channels to fit. Decoded
 * clips are cached by path and shared between channels, while a start partway through uses a small
 * view into the cached samples. Views must therefore go before the chunks they point into.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/audio/sound_clip.h"
#include "platform/store/log.h"

namespace lantern {

namespace {
constexpr float kDrift = 0.15f;  // seconds the channel may be off before it is moved
}

int mixer_volume(float gain) {
  // The negated test also sends NaN to silence. A gain of 0.5 gives 64 of 128, and gains above 1
  // are capped.
  if (!(gain > 0)) return 0;
  return static_cast<int>(std::lround(std::min(gain, 1.0f) * MIX_MAX_VOLUME));
}

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(std::string* why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (why) *why = SDL_GetError();
    return nullptr;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    if (why) *why = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput());
  int freq = 0, channels = 0;
  Uint16 format = 0;
  // The device may differ from what was asked for, and loaded chunks are converted to its format.
  // Byte offsets need these figures: two 16-bit channels make 4 bytes a frame.
  Mix_QuerySpec(&freq, &format, &channels);
  out->rate_ = freq > 0 ? freq : 44100;
  out->frame_bytes_ = std::max(1, channels * static_cast<int>(SDL_AUDIO_BITSIZE(format)) / 8);
  return out;
}

SdlAudioOutput::~SdlAudioOutput() {
  // Channels stop and views go first, then the chunks, and the mixer closes last.
  for (auto& [src, p] : playing_) halt(p);
  Mix_HaltChannel(-1);
  for (auto& [path, c] : chunks_)
    if (c.chunk) Mix_FreeChunk(c.chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int SdlAudioOutput::channel_of(const void* source) const {
  auto it = playing_.find(source);
  return it == playing_.end() ? -1 : it->second.channel;
}

Mix_Chunk* SdlAudioOutput::chunk(const SoundClip& clip) {
  const std::string path = clip.file_path();
  if (auto it = chunks_.find(path); it != chunks_.end()) {
    it->second.used = renders_;
    return it->second.chunk;
  }
  Mix_Chunk* c = path.empty() ? nullptr : Mix_LoadWAV(path.c_str());
  if (!c) log::warning("Sound {0} could not be loaded: {1}", path.empty() ? clip.name() : path, Mix_GetError());
  // A failed load is cached as null too, so it is neither retried nor logged on each render.
  chunks_[path] = {c, renders_};
  return c;
}

// Sounds are decoded whole; those not heard for a while give their memory back.
void SdlAudioOutput::let_go_of_unheard() {
  constexpr unsigned kUnheard = 3600;  // renders: a minute at 60 frames a second
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    // A sounding voice refreshes its stamp each render, so its samples stay. With a sweep every
    // 600 renders, a clip last used at 100 goes at 4200.
    if (it->second.chunk && renders_ - it->second.used > kUnheard) {
      Mix_FreeChunk(it->second.chunk);
      it = chunks_.erase(it);
    } else {
      ++it;
    }
  }
}

int SdlAudioOutput::take_channel() {
  if (free_channels_.empty()) {
    // The pool doubles from 32 up to 512, after which callers get -1.
    const int more = channels_ == 0 ? 32 : channels_;
    if (channels_ + more > 512) return -1;
    Mix_AllocateChannels(channels_ + more);
    // Pushed in descending order so the lowest number is taken first.
    for (int i = channels_ + more - 1; i >= channels_; --i) free_channels_.push_back(i);
    channels_ += more;
  }
  const int ch = free_channels_.back();
  free_channels_.pop_back();
  return ch;
}

void SdlAudioOutput::halt(Playing& p) {
  if (p.channel >= 0) {
    // The channel must stop before its view is freed. Resetting both fields makes a second call
    // harmless.
    Mix_HaltChannel(p.channel);
    free_channels_.push_back(p.channel);
    p.channel = -1;
  }
  if (p.view) {
    Mix_FreeChunk(p.view);  // the samples belong to the whole clip's chunk
    p.view = nullptr;
  }
}

bool SdlAudioOutput::start(Playing& p, Mix_Chunk* c, const Voice& v) {
  // Gives this voice's own channel back first, so a restart works even when the pool is used up.
  halt(p);
  const int ch = take_channel();
  if (ch < 0) return false;
  p.channel = ch;
  p.clip = v.clip;
  p.expected = std::max(0.0f, v.time);
  // Rounds down to whole frames before scaling to bytes, which keeps channels and samples aligned:
  // 0.5 s at 44100 Hz and 4 bytes is 88200.
  const Uint32 offset = static_cast<Uint32>(static_cast<double>(p.expected) * rate_) * static_cast<Uint32>(frame_bytes_);
  Mix_Chunk* play = c;
  int loops = v.loop ? -1 : 0;
  if (offset > 0 && offset < c->alen) {
    // From a point on: a chunk over the rest of the samples, once; the loop
    // goes on from the start when it ends.
    p.view = Mix_QuickLoad_RAW(c->abuf + offset, c->alen - offset);
    if (p.view) {
      play = p.view;
      loops = 0;
    }
  }
  Mix_Volume(ch, mixer_volume(v.gain));
  if (Mix_PlayChannel(ch, play, loops) < 0) {
    halt(p);
    return false;
  }
  // A paused voice is started all the same, so its channel holds the position.
  if (!v.advancing) Mix_Pause(ch);
  return true;
}

// A source left out of `voices` is halted at the end, so paused sounds must be passed in as well.
void SdlAudioOutput::render(const std::vector<Voice>& voices, float seconds) {
  if (++renders_ % 600 == 0) let_go_of_unheard();
  std::set<const void*> seen;
  for (const Voice& v : voices) {
    if (!v.clip || !v.source) continue;
    seen.insert(v.source);
    Mix_Chunk* c = chunk(*v.clip);
    if (!c) continue;
    auto [it, fresh] = playing_.try_emplace(v.source);
    Playing& p = it->second;
    const float len = v.clip->seconds();
    // A channel below 0 means the last start failed; it is tried again on each render.
    bool move = fresh || p.channel < 0 || p.clip != v.clip;
    if (!move) {
      if (v.advancing) p.expected += seconds * std::max(0.0f, v.pitch);
      if (v.loop && len > 0) p.expected = std::fmod(p.expected, len);
      const bool ended = !Mix_Playing(p.channel);
      // Small differences are left alone, since a restart is audible: at 0.016 s a render, an
      // offset up to 0.166 s is tolerated. A channel that ran out is restarted if its voice loops,
      // which is how a loop begun from a view continues, or if the clip has more to play.
      move = std::fabs(p.expected - v.time) > kDrift + seconds ||
             (ended && v.advancing && (v.loop || v.time < len - kDrift));
    }
    if (move && !start(p, c, v)) continue;
    // Gain can change without a restart, so it is set on each render.
    Mix_Volume(p.channel, mixer_volume(v.gain));
    if (!v.advancing && !Mix_Paused(p.channel)) Mix_Pause(p.channel);
    else if (v.advancing && Mix_Paused(p.channel)) Mix_Resume(p.channel);
  }
  for (auto it = playing_.begin(); it != playing_.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    halt(it->second);
    it = playing_.erase(it);
  }
}

}  // namespace lantern
