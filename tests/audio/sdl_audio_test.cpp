// Sound through SDL_mixer, on SDL's dummy and disk sound drivers (no sound
// card needed): channels follow the sources, and what is heard is as loud as
// their decibels say.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "../content/content_fixture.h"
#include "platform/audio/audio.h"
#include "platform/audio/mixer.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/world.h"
#include "platform/sdl/sdl_audio.h"

using namespace lantern;

namespace {
// One second of a 16-bit stereo square wave at 44100 Hz.
void write_wav(const std::filesystem::path& p, std::int16_t amplitude) {
  // A frame is two 16-bit samples, 4 bytes, so the sound itself takes 44100 * 4 = 176400 bytes.
  const std::uint32_t frames = 44100, bytes = frames * 4;
  std::ofstream out(p, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  // The RIFF size counts what follows this field: 36 bytes of headers, then the samples.
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(2);
  u32(44100);
  u32(44100 * 4);
  u16(4);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  for (std::uint32_t i = 0; i < frames; ++i) {
    // The sign turns every 50 frames, so a wave is 100 frames long, 441 Hz. The peak equals the
    // amplitude from the first frame on, which lets a short recording show the full level.
    const std::int16_t v = (i / 50) % 2 ? amplitude : static_cast<std::int16_t>(-amplitude);
    out.write(reinterpret_cast<const char*>(&v), 2);
    out.write(reinterpret_cast<const char*>(&v), 2);
  }
}

// SDL's sound reaches for a desktop's session bus where one is named; these
// tests need none (and the bus library keeps memory to the end).
void no_desktop() {
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"}) ::unsetenv(v);
}

// Sets an environment variable for the life of the object.
struct Env {
  std::string name;
  Env(const char* n, const std::string& v) : name(n) { ::setenv(n, v.c_str(), 1); }
  // The variable is removed, not put back to an earlier value.
  ~Env() { ::unsetenv(name.c_str()); }
};
}  // namespace

TEST(SdlAudioTest, DecibelsBecomeMixerVolumes) {
  // Gain is scaled to SDL_mixer's 0 to 128 and rounded: -20 dB is a gain of 0.1, 12.8 steps, so
  // 13. A boost such as +6 dB stops at 128, and -80 dB rounds down to 0.
  const std::pair<float, int> cases[] = {{0, 128}, {-6.0206f, 64}, {-20, 13}, {-80, 0}, {6, 128}, {-200, 0}};
  for (auto [db, volume] : cases) EXPECT_EQ(mixer_volume(decibels_to_gain(db)), volume) << db << " dB";
  EXPECT_EQ(mixer_volume(0.5f), 64);
  EXPECT_EQ(mixer_volume(-1), 0);
}

TEST(SdlAudioTest, ChannelsFollowSourcesThroughMixerGroupsPauseAndStop) {
  no_desktop();
  Env driver("SDL_AUDIODRIVER", "dummy");
  ContentDir dir;
  write_wav(dir.path() / "beep.wav", 8000);
  std::string why;
  auto made = SdlAudioOutput::open(&why);
  ASSERT_TRUE(made) << why;
  // The plain pointer is taken before the output moves into the audio system, because the test
  // still has to ask it for channels.
  SdlAudioOutput* out = made.get();

  World w;
  AudioSystem::of(w).set_output(std::move(made));
  auto mixer = std::make_shared<Mixer>();
  mixer->groups = {{"Sounds", "", -6.0206f}};
  auto* src = w.create_object("Speaker")->add_component<SoundSource>();
  auto clip = std::make_shared<SoundClip>();
  clip->file = (dir.path() / "beep.wav").string();
  src->set_output({mixer, "Sounds"});
  src->set_clip(clip);
  src->play();
  w.step();
  const int ch = out->channel_of(src);
  // Stop here on -1: SDL_mixer would take it to mean all channels in the calls below.
  ASSERT_GE(ch, 0);
  EXPECT_TRUE(Mix_Playing(ch));
  EXPECT_EQ(Mix_Volume(ch, -1), 64) << "-6 dB is half";

  src->mute = true;
  w.step();
  EXPECT_EQ(Mix_Volume(ch, -1), 0);
  EXPECT_FALSE(Mix_Paused(ch)) << "a muted source goes on";
  src->mute = false;
  // The two kinds of pause differ: the world's keeps the channel and holds it, while the source's
  // own pause further down gives the channel up.
  AudioSystem::of(w).set_paused(true);
  w.step();
  EXPECT_TRUE(Mix_Paused(ch)) << "the world's pause holds it";
  AudioSystem::of(w).set_paused(false);
  w.step();
  EXPECT_FALSE(Mix_Paused(ch));
  EXPECT_EQ(out->channel_of(src), ch) << "the same channel all along";
  src->pause();
  w.step();
  EXPECT_EQ(out->channel_of(src), -1) << "a source paused by itself is not playing";
  src->unpause();
  w.step();
  EXPECT_GE(out->channel_of(src), 0) << "it goes on from its time";

  src->stop();
  w.step();
  EXPECT_EQ(out->channel_of(src), -1);
  EXPECT_EQ(Mix_Playing(-1), 0) << "nothing left sounding";
}

TEST(SdlAudioTest, WhatIsHeardIsAsLoudAsTheGainSays) {
  no_desktop();
  ContentDir dir;
  write_wav(dir.path() / "tone.wav", 16000);
  SoundClip clip;
  clip.file = (dir.path() / "tone.wav").string();
  // Just the address matters: passing the same one each frame marks the voices as one continuing
  // sound.
  int source = 0;

  // The disk driver writes the mixed sound to a file as it plays.
  auto peak_at = [&](float gain) {
    const auto file = dir.path() / ("heard" + std::to_string(gain) + ".raw");
    // Both variables must be set before open(), since SDL reads them when it opens the device.
    Env driver("SDL_AUDIODRIVER", "disk");
    Env path("SDL_DISKAUDIOFILE", file.string());
    std::string why;
    auto out = SdlAudioOutput::open(&why);
    // An ASSERT cannot be used in a lambda that returns a value, so failure is reported here and
    // -1 returned.
    EXPECT_TRUE(out) << why;
    if (!out) return -1;
    for (int i = 0; i < 15; ++i) {
      out->render({Voice{&clip, i / 60.0f, gain, 1, false, &source, true}}, 1 / 60.0f);
      // The device plays in real time on its own, so the loop waits about a frame each round,
      // roughly a quarter of a second in all.
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    // Closing the output first ends the writing, so the file is complete when read.
    out.reset();
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int peak = 0;
    // Reads 16-bit samples from both channels alike; a lone last byte is left out.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      std::int16_t v;
      std::memcpy(&v, &bytes[i], 2);
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    return peak;
  };
  // With a full peak of 16000, -20 dB should give 1600, give or take 400.
  const int full = peak_at(1), quieter = peak_at(decibels_to_gain(-20)), silent = peak_at(0);
  EXPECT_GT(full, 14000);
  EXPECT_NEAR(quieter, full / 10, full / 40) << "-20 dB is a tenth";
  EXPECT_EQ(silent, 0);
}
