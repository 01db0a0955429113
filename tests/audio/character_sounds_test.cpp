// Footsteps that follow a walking character, and its voices.
#include <gtest/gtest.h>

#include <algorithm>

#include "../navigation/character_fixture.h"
#include "audio/character_sounds.h"
#include "audio/music_theme.h"
#include "audio_fixture.h"
#include "navigation/point_system.h"
#include "platform/ui/input.h"

using namespace lantern;
using audiotest::clip;

namespace navtest {
LANTERN_REGISTER(UseProbe) {}
}  // namespace navtest

namespace {

// Counts the steps of one source: a start of its clip, or a start over.
struct StepCounter {
  SoundSource* source;
  const SoundClip* clip = nullptr;
  float time = 0;
  int steps = 0;
  // Call this after every frame. With the same clip, a position lower than at the last look, say
  // 0.02 after 0.48, means the source was started over; a stopped source clears clip, so its next
  // start counts again. A looping clip wrapping round would count too, so this suits one-shot
  // clips only.
  void look() {
    const SoundClip* now = source->is_playing() ? source->get_clip().get() : nullptr;
    if (now && (now != clip || source->time() < time)) ++steps;
    clip = now;
    time = source->time();
  }
};

class Footsteps : public navtest::CharacterTest {
 protected:
  Footsteps() {
    a = point("A", 0, 0);
    far = point("Far", 8, 0);
    link(a, far);
  }
  // Walks for `seconds`, then stands; counts the steps of both feet.
  void walk_for(double seconds, StepCounter& left, StepCounter& right) {
    walk(far);
    // Adding 0.5 rounds to the nearest frame, so a quotient just under 60 does not lose its last
    // frame.
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) {
      w.step();
      left.look();
      right.look();
    }
    // Stop comes after the last look, so a step due at the stop can only be counted by stand_for.
    move->Stop();
  }
  void stand_for(double seconds, StepCounter& left, StepCounter& right) {
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) {
      w.step();
      left.look();
      right.look();
    }
  }
  MapPoint* a = nullptr;
  MapPoint* far = nullptr;
};

}  // namespace

TEST_F(Footsteps, StepsAlternateWhileWalkingAndOneLastStepFollowsHalfATaktLater) {
  auto* steps = hero->add_component<PersAudioList>();
  steps->takt = 0.5f;
  steps->listOfSounds = {{{clip("Stone1", 0.1f), clip("Stone2", 0.1f)}}, {{clip("Grass", 0.1f)}}};
  begin(a);
  StepCounter left{steps->left_source()}, right{steps->right_source()};
  // With one shared source both counters would see the same steps.
  ASSERT_NE(left.source, right.source);
  walk_for(1.2, left, right);  // steps at 0, 0.5, 1.0: left, right, left
  EXPECT_EQ(left.steps, 2);
  EXPECT_EQ(right.steps, 1);
  // The walk ended at 1.2 s, so the last step is due near 1.45 s: not yet at 1.4, but done by 1.5.
  // It sounds on the left again, the foot that stepped at 1.0.
  stand_for(0.2, left, right);
  EXPECT_EQ(left.steps, 2) << "the last step comes half a takt after stopping";
  stand_for(0.1, left, right);
  EXPECT_EQ(left.steps, 3);
  stand_for(1.0, left, right);
  EXPECT_EQ(left.steps + right.steps, 4) << "nothing more while standing";

  // Grounds count from 0, so 1 is the Grass entry.
  steps->SetGround(1);
  Input::of(w).key("F2", true);  // held: the walk is logged each frame
  walk_for(0.1, left, right);    // the walk goes on with the next foot
  EXPECT_EQ(right.steps, 2);
  EXPECT_EQ(right.source->get_clip()->name(), "Grass");
  EXPECT_TRUE(captured.contains("Velocity: (2.00, 0.00), start: True"));
}

TEST_F(Footsteps, BadGroundsKeepTheCurrentClips) {
  auto* steps = hero->add_component<PersAudioList>();
  // Ground 1 has no clips and ground 2 holds only a null one; the loop adds 3, past the end, and
  // -1, before the start.
  steps->listOfSounds = {{{clip("Stone", 0.1f)}}, {{}}, {{nullptr}}};
  begin(a);
  for (int bad : {1, 2, 3, -1}) {
    SCOPED_TRACE(bad);
    // Emptied on each pass, so the single warning belongs to this ground alone.
    captured.clear();
    steps->SetGround(bad);
    ASSERT_EQ(steps->current_clips().size(), 1u);
    EXPECT_EQ(steps->current_clips()[0]->name(), "Stone");
    EXPECT_EQ(warnings.size(), 1u);
  }
}

TEST_F(Footsteps, WithoutGroundsTheStepsAreSilentAndWithoutAWalkerItWarnsOnce) {
  auto* silent = hero->add_component<PersAudioList>();
  begin(a);
  StepCounter left{silent->left_source()}, right{silent->right_source()};
  // The hero does walk, so steps fall due, but without a ground there is no clip to start.
  walk_for(1.0, left, right);
  EXPECT_EQ(left.steps + right.steps, 0);

  captured.clear();
  // This object has no walker; five frames must still leave a single warning.
  auto* lone = w.create_object("Lone")->add_component<PersAudioList>();
  w.run_frames(5);
  EXPECT_EQ(lone->move.get(), nullptr);
  EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                          [](const std::string& s) { return s.find("no CharacterMovement") != std::string::npos; }),
            1);
}

TEST_F(Footsteps, FixedClipsPerFootSetTheirVolumesAndPlayNoLastStep) {
  auto* steps = hero->add_component<PersAudioController>();
  EXPECT_FLOAT_EQ(steps->takt, 0.43f);
  // The walker is set by hand here, while the PersAudioList tests leave move alone and still get
  // their steps.
  steps->move.reset(move);
  steps->leftAudioClips = clip("L", 0.1f);
  steps->rightAudioClips = clip("R", 0.1f);
  steps->firstChannel = 0.3f;
  steps->secondChannel = 0.7f;
  begin(a);
  StepCounter left{steps->left_source()}, right{steps->right_source()};
  // The next step would fall at 0.86 s, so each foot has stepped once by 0.5 s.
  walk_for(0.5, left, right);  // steps at 0 and 0.43
  EXPECT_EQ(left.steps, 1);
  EXPECT_EQ(right.steps, 1);
  EXPECT_FLOAT_EQ(left.source->get_volume(), 0.3f);
  EXPECT_FLOAT_EQ(right.source->get_volume(), 0.7f);
  EXPECT_EQ(right.source->get_clip()->name(), "R");
  // A full second is far more than half a takt, so a last step like that of PersAudioList would
  // show here.
  stand_for(1.0, left, right);
  EXPECT_EQ(left.steps + right.steps, 2);
}

TEST_F(Footsteps, VoicesAlternateSidesAndNeedTwoSources) {
  captured.clear();
  // The object starts with one source too few, so that adding the voice has to log the error and
  // supply the other.
  hero->add_component<SoundSource>();
  auto* voice = hero->add_component<AuditionPers>();
  EXPECT_EQ(errors.size(), 1u) << "one source is an error: the second is added";
  ASSERT_NE(voice->right_source(), nullptr);
  EXPECT_NE(voice->left_source(), voice->right_source());

  voice->SetAudio_A(clip("Hm", 1));
  voice->SetAudio_B(clip("Ha", 1));
  voice->SetAudio_A(nullptr);  // an empty clip leaves the source's clip
  voice->PlayPesrAudio();
  voice->PlayPesrAudio();  // the left one still plays: the right one now
  EXPECT_TRUE(voice->left_source()->is_playing());
  EXPECT_TRUE(voice->right_source()->is_playing());
  EXPECT_EQ(voice->left_source()->get_clip()->name(), "Hm");
  // Ten frames move the position off 0; otherwise a start over could not be told from playing on.
  w.run_frames(10);
  const float left_time = voice->left_source()->time();
  voice->PlayPesrAudio();  // left again: still playing, so it is not started over
  EXPECT_FLOAT_EQ(voice->left_source()->time(), left_time);

  // An object without sources gets both, with playOnAwake off on the left one.
  auto* bare = w.create_object("Bare")->add_component<ChangeAudio>();
  EXPECT_EQ(bare->game_object()->get_components<SoundSource>().size(), 2u);
  EXPECT_FALSE(bare->left_source()->playOnAwake);
}
