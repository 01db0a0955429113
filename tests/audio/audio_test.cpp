/*
 * Checks mixer levels, source playback, the audio system's null output and clip lengths, with no
 * sound device needed. The mixer and clip-length tests work on bare objects. The AudioFixture
 * tests put one source into a World, give it a clip and let the world run, then compare the
 * source's position or gain with values worked out by hand. Gains are read straight after a
 * change, with no frame in between, while positions are checked with a small tolerance for whole
 * frames. Faulty input is checked through the warnings that LogCapture collects, so a capture has
 * to exist before the call that logs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../support/log_capture.h"
#include "../support/temp_dir.h"
#include "platform/audio/audio.h"
#include "platform/audio/sound_source.h"
#include "platform/engine/world.h"

using namespace lantern;
using lantern::testing::LogCapture;

namespace {

// Length is set directly, so no sound file is needed. It comes before the name because most tests
// care only about how long the clip lasts.
std::shared_ptr<SoundClip> clip(float length, std::string name = "clip") {
  auto c = std::make_shared<SoundClip>();
  c->set_name(std::move(name));
  c->length = length;
  return c;
}

// Main mixer: Master <- Music, Master <- Sounds <- Voices; "Volume" on Master,
// "SoundsVolume" on Sounds.
std::shared_ptr<Mixer> main_mixer() {
  // Voices is listed before its parent Sounds, so the tree cannot be built by relying on parents
  // coming first.
  auto m = std::make_shared<Mixer>();
  m->set_name("Main");
  m->groups = {{"Voices", "Sounds", -6}, {"Sounds", "", 0}, {"Music", "Master", 0}};
  m->exposed = {{"Volume", "", 0}, {"SoundsVolume", "Sounds", 0}};
  return m;
}

// world has to stay declared above speaker: members are initialised in declaration order, and
// speaker is created from world.
struct AudioFixture : ::testing::Test {
  World world;
  GameObject* speaker = world.create_object("Speaker");
  SoundSource* source = nullptr;
  void SetUp() override { source = speaker->add_component<SoundSource>(); }
};

}  // namespace

TEST(MixerTest, ExposedParametersSetGroupLevelsInDecibels) {
  LogCapture logs;
  auto m = main_mixer();
  float v = 1;
  ASSERT_TRUE(m->get_float("Volume", v));
  EXPECT_FLOAT_EQ(v, 0);
  EXPECT_TRUE(m->set_float("Volume", -8));
  ASSERT_TRUE(m->get_float("Volume", v));
  EXPECT_FLOAT_EQ(v, -8);
  EXPECT_FLOAT_EQ(m->master().volume(), -8);
  // Music adds 0 dB of its own to Master's -8, so its linear gain is 10^(-8/20), about 0.398.
  EXPECT_NEAR(m->find_group("Music")->gain(), 0.398, 0.001);
  // Voices: own -6 dB, Sounds 0, Master -8.
  EXPECT_NEAR(m->find_group("Voices")->gain(), std::pow(10.0f, -14.0f / 20), 1e-4);

  EXPECT_TRUE(m->set_float("SoundsVolume", -200));
  ASSERT_TRUE(m->get_float("SoundsVolume", v));
  EXPECT_FLOAT_EQ(v, -80) << "levels stay within -80..20 dB";
  // Voices falls silent through its parent although its own level is still -6 dB. Summing -6, -80
  // and -8 would leave a gain of about 0.00002; a group at the floor gives exactly 0 instead.
  EXPECT_FLOAT_EQ(m->find_group("Voices")->gain(), 0) << "-80 dB is silence";
  EXPECT_FLOAT_EQ(m->find_group("Music")->gain(), m->master().gain()) << "siblings are untouched";
  // Clearing returns the parameter to 0, the level Sounds was built with, not to the -80 held
  // before.
  EXPECT_TRUE(m->clear_float("SoundsVolume"));
  ASSERT_TRUE(m->get_float("SoundsVolume", v));
  EXPECT_FLOAT_EQ(v, 0);

  // 42 is no value the mixer could have written here, so even a write of 0 by the failed read
  // would show.
  v = 42;
  EXPECT_FALSE(m->set_float("Nope", 1));
  EXPECT_FALSE(m->get_float("Nope", v));
  EXPECT_FLOAT_EQ(v, 42) << "a failed read leaves the value alone";
  EXPECT_TRUE(logs.contains("no exposed parameter 'Nope'", LogType::Warning));
}

TEST(MixerTest, BadGroupTreesAreMendedAndLogged) {
  LogCapture logs;
  Mixer m;
  m.set_name("Odd");
  // One list holds three faults: A appears twice, A and B name each other as parent, and C names a
  // parent that is not listed.
  m.groups = {{"A", "B", 0}, {"B", "A", 0}, {"C", "Ghost", 0}, {"A", "", 0}};
  m.rebuild();
  ASSERT_NE(m.find_group("C"), nullptr);
  EXPECT_EQ(m.find_group("C")->parent(), &m.master());
  // A cycle is cut: walking up from either group reaches the master.
  for (const char* n : {"A", "B"}) {
    const MixerGroup* g = m.find_group(n);
    // The bound of ten steps makes an uncut cycle fail the check below instead of hanging the
    // test.
    int steps = 0;
    while (g->parent() && steps < 10) g = g->parent(), ++steps;
    EXPECT_EQ(g, &m.master()) << n;
  }
  EXPECT_TRUE(logs.contains("listed twice", LogType::Warning));
  EXPECT_TRUE(logs.contains("unknown parent 'Ghost'", LogType::Warning));
  EXPECT_TRUE(logs.contains("its own ancestor", LogType::Warning));
}

TEST_F(AudioFixture, LoopingSourceTimeWrapsAndOneShotStops) {
  source->loop = true;
  source->set_clip(clip(1.0f));
  source->play();
  // 2.25 s through a 1 s clip is two full rounds and 0.25 s of the third.
  world.run_seconds(2.25);
  EXPECT_TRUE(source->is_playing());
  EXPECT_NEAR(source->time(), 0.25, 0.02);

  // Looping is switched off in mid-clip: the round goes on from 0.25 to 0.75, and the next 0.3 s
  // would reach 1.05, past the end, so the source stops and its position returns to 0.
  source->loop = false;
  world.run_seconds(0.5);
  EXPECT_NEAR(source->time(), 0.75, 0.02);
  world.run_seconds(0.3);
  EXPECT_FALSE(source->is_playing());
  EXPECT_FLOAT_EQ(source->time(), 0);
}

TEST_F(AudioFixture, PauseAndTheGlobalPauseHoldTheClock) {
  source->set_clip(clip(10));
  source->play();
  world.run_seconds(1);
  // A paused source reports that it is not playing but keeps its position, so the second that
  // follows adds nothing.
  source->pause();
  EXPECT_FALSE(source->is_playing());
  world.run_seconds(1);
  EXPECT_NEAR(source->time(), 1, 0.02);
  source->play();  // goes on
  EXPECT_TRUE(source->is_playing());
  EXPECT_NEAR(source->time(), 1, 0.02);

  auto* other = world.create_object("Ad")->add_component<SoundSource>();
  other->ignorePause = true;
  other->set_clip(clip(10));
  other->play();
  // Under the global pause, source stays at 1 s with gain 0, while other moves on because of
  // ignorePause.
  AudioSystem::of(world).set_paused(true);
  world.run_seconds(1);
  EXPECT_TRUE(source->is_playing()) << "the global pause does not stop sources";
  EXPECT_NEAR(source->time(), 1, 0.02);
  EXPECT_FLOAT_EQ(source->effective_gain(), 0);
  EXPECT_NEAR(other->time(), 1, 0.02);
  AudioSystem::of(world).set_paused(false);
  // Half a second after the global pause ends, source goes on from 1 to 1.5 without another
  // play().
  world.run_seconds(0.5);
  EXPECT_NEAR(source->time(), 1.5, 0.02);
}

TEST_F(AudioFixture, TimeIsRealTimeAndStartsWhereSet) {
  source->set_clip(clip(4));
  source->set_time(1.5f);
  source->play();
  EXPECT_FLOAT_EQ(source->time(), 1.5f) << "playing starts at the position set before";
  world.time().set_time_scale(0);
  world.run_seconds(0.5);
  EXPECT_NEAR(source->time(), 2.0, 0.02) << "sound keeps playing while game time stands";
  world.time().set_time_scale(1);
  // Unlike play() after pause(), play() on a sounding source goes back to 0.
  source->play();
  EXPECT_FLOAT_EQ(source->time(), 0) << "playing again starts over";
  // A position past the end is brought back below the clip's 4 s.
  source->set_time(99);
  EXPECT_LT(source->time(), 4.0f);
}

TEST_F(AudioFixture, GainFollowsVolumeMuteGroupsAndMaster) {
  auto m = main_mixer();
  source->set_output({m, "Voices"});
  source->set_clip(clip(10));
  source->set_volume(0.5f);
  source->play();
  // The -6 dB of Voices is a factor of about 0.501, so a source volume of 0.5 gives about 0.25.
  const float voices = std::pow(10.0f, -6.0f / 20);
  EXPECT_NEAR(source->effective_gain(), 0.5f * voices, 1e-4);
  m->set_float("Volume", -80);
  EXPECT_FLOAT_EQ(source->effective_gain(), 0);
  m->set_float("Volume", 0);
  // The master volume is a linear factor on top of the mixer's decibels: 0.5 * 0.5 * 0.501 is
  // about 0.125.
  AudioSystem::of(world).set_master_volume(0.5f);
  EXPECT_NEAR(source->effective_gain(), 0.25f * voices, 1e-4);
  source->mute = true;
  EXPECT_FLOAT_EQ(source->effective_gain(), 0);

  LogCapture logs;
  source->set_output({m, "Nope"});
  EXPECT_TRUE(logs.contains("has no group 'Nope'", LogType::Warning));
  EXPECT_EQ(source->output_group(), nullptr);
}

TEST_F(AudioFixture, DisablingStopsAndPlayOnAwakePlaysOnEnable) {
  auto* music = world.create_object("Music");
  // The object is inactive while the component is added, so the clip and loop are in place before
  // the source is first enabled.
  music->set_active(false);
  auto* s = music->add_component<SoundSource>();
  s->clip = clip(3);
  s->loop = true;
  music->set_active(true);
  EXPECT_TRUE(s->is_playing());
  world.run_seconds(1);
  s->set_enabled(false);
  EXPECT_FALSE(s->is_playing());
  s->playOnAwake = false;
  s->set_enabled(true);
  EXPECT_FALSE(s->is_playing());
  EXPECT_FLOAT_EQ(s->time(), 0);
}

TEST_F(AudioFixture, NullOutputHearsThePlayingSources) {
  AudioSystem& sys = AudioSystem::of(world);
  EXPECT_EQ(&sys, world.system<AudioSystem>()) << "made with the first source";
  auto& out = static_cast<NullAudioOutput&>(sys.output());
  EXPECT_STREQ(out.name(), "null");
  source->set_clip(clip(0.5f));
  source->play();
  world.run_seconds(1);
  // The output renders the whole second, but only the clip's half second counts as audible, and no
  // voice is left at the end.
  EXPECT_NEAR(out.seconds_rendered(), 1, 0.02);
  EXPECT_NEAR(out.audible_seconds(), 0.5, 0.05);
  EXPECT_EQ(out.last_voice_count(), 0u);
}

TEST(SoundClipTest, LengthComesFromTheFieldOrTheFile) {
  namespace fs = std::filesystem;
  const lantern::testing::TempDir tmp("lantern-audio");
  const fs::path& dir = tmp.path();
  fs::create_directories(dir / "Sounds");
  // Writes the low byte first, the byte order of both WAV and Ogg headers.
  auto put32 = [](std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  };
  {  // 0.5 s of 8 kHz mono 16-bit
    std::string w = "RIFF";
    // The RIFF size counts what follows it: 36 bytes of format and chunk headers plus 8000 bytes
    // of samples.
    put32(w, 36 + 8000);
    w += "WAVEfmt ";
    put32(w, 16);
    w += std::string("\x01\x00\x01\x00", 4);
    put32(w, 8000);
    put32(w, 16000);
    w += std::string("\x02\x00\x10\x00", 4);
    w += "data";
    put32(w, 8000);
    w += std::string(8000, '\0');
    std::ofstream(dir / "Sounds" / "step.wav", std::ios::binary) << w;
  }
  {  // Vorbis: 22050 Hz, last page at sample 55125 (2.5 s)
    std::string o = "OggS";
    o += std::string(24, '\0');
    o += std::string("\x01vorbis", 7);
    put32(o, 0);
    o.push_back('\x02');
    put32(o, 22050);
    o += std::string(20, '\0');
    o += "OggS";
    o += std::string(2, '\0');
    // The 64-bit sample position is written as two halves, low one first: 55125 / 22050 = 2.5 s.
    put32(o, 55125);
    put32(o, 0);
    o += std::string(16, '\0');
    std::ofstream(dir / "Sounds" / "theme.ogg", std::ios::binary) << o;
  }
  SoundClip step;
  step.file = (dir / "Sounds" / "step.wav").string();
  EXPECT_FLOAT_EQ(step.seconds(), 0.5f);
  SoundClip theme;
  theme.file = (dir / "Sounds" / "theme.ogg").string();
  EXPECT_FLOAT_EQ(theme.seconds(), 2.5f);
  // The length is set after the file has already been measured, so the field must win over an
  // earlier result too.
  theme.length = 3;
  EXPECT_FLOAT_EQ(theme.seconds(), 3) << "a length given by content wins";
  SoundClip none;
  none.file = (dir / "missing.wav").string();
  EXPECT_FLOAT_EQ(none.seconds(), 0);
}
