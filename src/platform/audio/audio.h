#pragma once
// Audio as a whole: the world's pause and master volume that every source
// obeys, and the output the playing sources are heard through. Sources keep
// their own play clocks (real time, as speakers do); an output only renders
// what they report. The null output, used headless and in tests, renders
// nothing and counts the time it was given.
#include <memory>
#include <vector>

#include "platform/engine/world.h"

namespace lantern {

class SoundClip;
class SoundSource;

// One sounding source, as an output sees it.
struct Voice {
  const SoundClip* clip = nullptr;
  float time = 0;  // seconds into the clip
  float gain = 0;  // linear: source volume, mixer groups, master, pause
  float pitch = 1;
  bool loop = false;
  // Which source sounds, so an output can follow it from frame to frame.
  const void* source = nullptr;
  // False while the time holds (paused); a muted source still advances.
  bool advancing = true;
};

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual const char* name() const = 0;
  // Called once per frame with the sources that play now.
  virtual void render(const std::vector<Voice>& voices, float seconds) = 0;
};

class NullAudioOutput : public AudioOutput {
 public:
  const char* name() const override { return "null"; }
  void render(const std::vector<Voice>& voices, float seconds) override;
  double seconds_rendered() const { return seconds_; }
  std::size_t last_voice_count() const { return last_count_; }
  // Seconds during which at least one voice could be heard (gain above 0).
  double audible_seconds() const { return audible_; }

 private:
  double seconds_ = 0;
  double audible_ = 0;
  std::size_t last_count_ = 0;
};

// Feeds the world's playing sources to an output (the null one until another
// is set) at the end of each frame. Made on first use; every source asks for it.
class AudioSystem : public WorldSystem {
 public:
  explicit AudioSystem(World&) : AudioSystem(std::unique_ptr<AudioOutput>()) {}
  explicit AudioSystem(std::unique_ptr<AudioOutput> out);
  static AudioSystem& of(World& w);
  AudioOutput& output() { return *output_; }
  void set_output(std::unique_ptr<AudioOutput> out);
  void frame_end(World& w) override;

  // While paused every source holds its place (sources that ignore the pause
  // excepted); is_playing() stays true.
  bool paused() const { return paused_; }
  void set_paused(bool p) { paused_ = p; }
  float master_volume() const { return master_; }  // 0..1
  void set_master_volume(float v);

 private:
  bool paused_ = false;
  float master_ = 1;
  std::unique_ptr<AudioOutput> output_;
  std::vector<Voice> voices_;
  std::vector<SoundSource*> sources_;  // kept between frames: no allocation per frame
};

}  // namespace lantern
