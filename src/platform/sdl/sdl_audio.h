#pragma once
// Sound through SDL_mixer: every playing source gets a mixer channel of its
// own, at the gain the source reports (its volume, mute, mixer groups in
// decibels, the master volume), paused while its time holds, and moved to the
// source's time when the two part (a jump, a restart, a loop from a point).
// Music and effects are both sources, so both play this way.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

struct Mix_Chunk;

namespace lantern {

// A linear gain (1 for 0 dB) as an SDL_mixer volume, 0..128. The mixer
// cannot amplify, so gains above 1 play at full volume.
int mixer_volume(float gain);

class SdlAudioOutput : public AudioOutput {
 public:
  // Opens the default sound device; null (with the reason) when there is none.
  static std::unique_ptr<SdlAudioOutput> open(std::string* why);
  ~SdlAudioOutput() override;
  const char* name() const override { return "sdl"; }
  void render(const std::vector<Voice>& voices, float seconds) override;
  // The mixer channel a source plays on, -1 for none.
  int channel_of(const void* source) const;

 private:
  SdlAudioOutput() = default;
  struct Playing {
    int channel = -1;
    const SoundClip* clip = nullptr;
    Mix_Chunk* view = nullptr;  // the clip from a point on, over the clip's samples
    float expected = 0;         // where the channel should be, seconds into the clip
  };
  Mix_Chunk* chunk(const SoundClip& clip);
  bool start(Playing& p, Mix_Chunk* c, const Voice& v);
  void halt(Playing& p);
  int take_channel();

  std::map<const void*, Playing> playing_;
  struct Loaded {
    Mix_Chunk* chunk = nullptr;  // null: could not be loaded (kept, so it is said once)
    unsigned used = 0;           // the render it was last heard in
  };
  void let_go_of_unheard();
  std::map<std::string, Loaded> chunks_;  // by file
  unsigned renders_ = 0;
  std::vector<int> free_channels_;
  int channels_ = 0;
  int frame_bytes_ = 4, rate_ = 44100;
};

}  // namespace lantern
